// Coverage blending, in every format, against the rule pixel by pixel: each
// channel becomes (colour × a + under × (255 − a) + 127) / 255 where the
// coverage a is not 0, a monochrome pixel takes the colour where a ≥ 128,
// and nothing outside the clip, the surface or the mask changes.
#include <gtest/gtest.h>

#include "tests/pixels/Reference.h"
#include "tests/pixels/SurfaceBytes.h"
#include "tests/pixels/VectorLevels.h"

namespace pixelstest {
namespace {

using win32::pixels::blendMask;
using win32::pixels::intersect;
using win32::pixels::Rect;

struct Placement {
    const char* name;
    int x, y;
    Rect clip;  // cut further by the surface's bounds
};

// A 19 × 7 surface: rows of 19 pixels take four pixels at a time and three
// more one by one.
constexpr int kWidth = 19, kHeight = 7;
constexpr int kMaskWidth = 13, kMaskHeight = 5, kMaskPitch = 16;

const Placement kPlacements[] = {
    {"inside", 2, 1, Rect{0, 0, kWidth, kHeight}},
    {"past the left and top edges", -5, -2, Rect{0, 0, kWidth, kHeight}},
    {"past the right and bottom edges", 9, 4, Rect{0, 0, kWidth, kHeight}},
    {"cut by a clip on every side", 1, 0, Rect{3, 1, 11, 4}},
    {"clip one column wide", 0, 0, Rect{6, 0, 7, kHeight}},
    {"clip beside the mask", 0, 0, Rect{14, 0, kWidth, kHeight}},
};

class BlendMaskTest : public ::testing::TestWithParam<Format> {};

TEST_P(BlendMaskTest, EqualsTheRulePixelByPixel) {
    atEveryVectorLevel([&] {
        // Coverage 0 and 255, both sides of 128, and runs of four zeros that
        // the wide path skips whole.
        std::uint8_t mask[kMaskPitch * kMaskHeight];
        for (int i = 0; i < kMaskPitch * kMaskHeight; ++i) {
            static constexpr std::uint8_t kLevels[] = {0, 255, 1, 127, 128, 254, 0, 0, 0, 0, 64, 200, 255, 255, 3};
            mask[i] = kLevels[(i * 7) % (sizeof kLevels)];
        }
        for (int i = 32; i < 36; ++i) mask[i] = 0;
        for (const std::uint32_t colour : {0x000000u, 0xFFFFFFu, 0x0080FFu, 0x123456u})
            for (const Placement& p : kPlacements) {
                SCOPED_TRACE(std::string(p.name) + ", colour " + std::to_string(colour));
                Surface got = patterned(kWidth, kHeight, GetParam());
                Surface want = copyOf(got);
                blendMask(got, p.x, p.y, mask, kMaskWidth, kMaskHeight, kMaskPitch, colour, p.clip);
                referenceBlend(want, p.x, p.y, mask, kMaskWidth, kMaskHeight, kMaskPitch, colour,
                               intersect(p.clip, want.bounds()));
                EXPECT_EQ(bytesOf(got), bytesOf(want));
            }
    });
}

TEST_P(BlendMaskTest, FullCoverageGivesTheColourAndNoneLeavesThePixel) {
    atEveryVectorLevel([&] {
        Surface s = patterned(kWidth, 2, GetParam());
        const Surface before = copyOf(s);
        std::uint8_t mask[2 * kWidth];
        for (int i = 0; i < kWidth; ++i) {
            mask[i] = 255;
            mask[kWidth + i] = 0;
        }
        blendMask(s, 0, 0, mask, kWidth, 2, kWidth, 0x00C08040, s.bounds());
        for (int x = 0; x < kWidth; ++x) {
            EXPECT_EQ(s.pixel(x, 0), GetParam() == Format::Mono1 ? 0xFFFFFFu : 0x00C08040u) << x;
            EXPECT_EQ(s.pixel(x, 1), before.pixel(x, 1)) << x;
        }
    });
}

INSTANTIATE_TEST_SUITE_P(Formats, BlendMaskTest, ::testing::Values(Format::Bgrx32, Format::Bgr24, Format::Mono1),
                         [](const auto& param) { return nameOf(param.param); });

}  // namespace
}  // namespace pixelstest
