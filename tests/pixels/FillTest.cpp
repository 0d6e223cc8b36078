// Filling a rectangle, in every format, against setting its pixels one by
// one: the same pixels change, to the same bytes, and nothing else does
// (neither the row padding nor, in monochrome, the bits beside the span).
#include <gtest/gtest.h>

#include "tests/pixels/SurfaceBytes.h"

namespace pixelstest {
namespace {

using win32::pixels::Rect;

struct FillCase {
    const char* name;
    Rect rect;
};

// 37 × 6: monochrome rows of three bytes and a part, 24-bit rows with padding.
constexpr int kWidth = 37, kHeight = 6;

const FillCase kCases[] = {
    {"whole surface", Rect{0, 0, kWidth, kHeight}}, {"whole rows", Rect{0, 2, kWidth, 4}},
    {"inside one byte", Rect{2, 1, 6, 3}},          {"across byte edges", Rect{3, 0, 30, 5}},
    {"from a byte edge to one", Rect{8, 1, 24, 2}}, {"one pixel", Rect{17, 3, 18, 4}},
    {"cut by the surface", Rect{-4, -3, 9, 2}},     {"beyond the surface", Rect{kWidth, 0, kWidth + 5, kHeight}},
};

class FillTest : public ::testing::TestWithParam<Format> {};

TEST_P(FillTest, EqualsSettingEachPixel) {
    for (const std::uint32_t colour : {0x000000u, 0xFFFFFFu, 0x00336699u})
        for (const FillCase& c : kCases) {
            SCOPED_TRACE(std::string(c.name) + ", colour " + std::to_string(colour));
            Surface got = patterned(kWidth, kHeight, GetParam());
            Surface want = copyOf(got);
            got.fill(c.rect, colour);
            for (int y = c.rect.top; y < c.rect.bottom; ++y)
                for (int x = c.rect.left; x < c.rect.right; ++x) want.setPixel(x, y, colour);
            EXPECT_EQ(bytesOf(got), bytesOf(want));
        }
}

INSTANTIATE_TEST_SUITE_P(Formats, FillTest, ::testing::Values(Format::Bgrx32, Format::Bgr24, Format::Mono1),
                         [](const auto& param) { return nameOf(param.param); });

}  // namespace
}  // namespace pixelstest
