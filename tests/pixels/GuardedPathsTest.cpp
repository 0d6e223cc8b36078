// The fast paths against guard pages. Every row a call is given ends
// exactly where a page without access begins: the row's end in the surface,
// or the end of the span the call may touch with the rest of the row behind
// the guard. A read or write past it faults and fails the test, saying how
// far past it reached; the bytes before it must equal the plain rule's
// (tests/pixels/Reference.h), and the canaries before the start must hold.
// The widths end each wide step (four pixels, sixteen pixels, whole bytes of
// monochrome) in every way, for each format, format pair and raster
// operation the layer has.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/win32/pixels/RowConvert.h"
#include "tests/pixels/Guarded.h"
#include "tests/pixels/Reference.h"
#include "tests/pixels/SurfaceBytes.h"
#include "tests/pixels/VectorLevels.h"

namespace pixelstest {
namespace {

using win32::pixels::MonoColours;
using win32::pixels::Rect;

constexpr int kWidths[] = {1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 31, 32, 33, 47, 48, 49, 63, 64, 65};
constexpr Format kFormats[] = {Format::Mono1, Format::Bgr24, Format::Bgrx32};

// How the span under test ends: at the row's end, or before it with the rest
// of the row (more than one wide step of it) behind the guard.
struct Ending {
    const char* name;
    int rest;  // pixels of the row past the span
};
constexpr Ending kEndings[] = {{"at the row's end", 0}, {"mid-row", 5}};

// The raster operations by their Windows names: copies, the boolean
// combinations with the source, and those of pattern and destination only.
struct Rop {
    const char* name;
    std::uint32_t code;
};
constexpr Rop kRops[] = {
    {"SRCCOPY", 0x00CC0020},    {"SRCPAINT", 0x00EE0086},   {"SRCAND", 0x008800C6},      {"SRCINVERT", 0x00660046},
    {"SRCERASE", 0x00440328},   {"NOTSRCCOPY", 0x00330008}, {"NOTSRCERASE", 0x001100A6}, {"MERGECOPY", 0x00C000CA},
    {"MERGEPAINT", 0x00BB0226}, {"PATCOPY", 0x00F00021},    {"PATPAINT", 0x00FB0A09},    {"PATINVERT", 0x005A0049},
    {"DSTINVERT", 0x00550009},  {"BLACKNESS", 0x00000042},  {"WHITENESS", 0x00FF0062},
};

// An ordinary surface holding the same bytes as a guarded one, with the
// pattern going on where the guarded one's bytes stop.
Surface twinOf(GuardedSurface& g) {
    const Surface& s = g.surface();
    return patterned(s.width(), s.height(), s.format());
}

// The guarded surface's bytes up to the guard equal want's, and want, made
// by the plain rule, changed nothing past the guard (else the test's span
// would be wrong, not the code).
void expectSameUpToGuard(const char* what, GuardedSurface& got, const Surface& want) {
    const std::size_t boundary = got.boundary();
    EXPECT_TRUE(got.bytes().canariesIntact()) << what << ": a byte before the start changed";
    const std::uint8_t* g = got.surface().bits();
    const std::vector<std::uint8_t> gotBytes(g, g + boundary);
    const std::vector<std::uint8_t> wantBytes(want.bits(), want.bits() + boundary);
    EXPECT_EQ(gotBytes, wantBytes) << what;
    for (std::size_t i = boundary; i < want.byteSize(); ++i)
        ASSERT_EQ(want.bits()[i], static_cast<std::uint8_t>(i * 37 + 11))
            << what << ": the rule reaches past the guard";
}

std::vector<std::uint8_t> counting(std::size_t n, unsigned step) {
    std::vector<std::uint8_t> v(n);
    for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<std::uint8_t>(i * step + 1);
    return v;
}

// Rows between 32 and 24 bits: source and destination each end at a guard.
TEST(GuardedRowConvert, NarrowingReadsAndWritesNothingPastEitherRow) {
    atEveryVectorLevel([&] {
        for (const int n : {0, 1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 31, 32, 33, 47, 48, 49, 63, 64, 65, 319, 320}) {
            SCOPED_TRACE("width " + std::to_string(n));
            const auto count = static_cast<std::size_t>(n);
            GuardedBytes src(count * 4), dst(count * 3);
            const std::vector<std::uint8_t> pixels = counting(count * 4, 7);
            std::copy(pixels.begin(), pixels.end(), src.data());
            if (const auto fault = faultIn([&] { win32::pixels::rowBgrx32ToBgr24(src.data(), dst.data(), n); }))
                FAIL() << describe(*fault, {{"the 32-bit row", &src}, {"the 24-bit row", &dst}});
            for (std::size_t i = 0; i < count; ++i)
                for (std::size_t c = 0; c < 3; ++c)
                    ASSERT_EQ(dst.data()[i * 3 + c], pixels[i * 4 + c]) << "pixel " << i;
            EXPECT_TRUE(src.canariesIntact() && dst.canariesIntact());
        }
    });
}

TEST(GuardedRowConvert, WideningReadsAndWritesNothingPastEitherRow) {
    atEveryVectorLevel([&] {
        for (const int n : {0, 1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 31, 32, 33, 47, 48, 49, 63, 64, 65, 319, 320}) {
            SCOPED_TRACE("width " + std::to_string(n));
            const auto count = static_cast<std::size_t>(n);
            GuardedBytes src(count * 3), dst(count * 4);
            const std::vector<std::uint8_t> pixels = counting(count * 3, 5);
            std::copy(pixels.begin(), pixels.end(), src.data());
            if (const auto fault = faultIn([&] { win32::pixels::rowBgr24ToBgrx32(src.data(), dst.data(), n); }))
                FAIL() << describe(*fault, {{"the 24-bit row", &src}, {"the 32-bit row", &dst}});
            for (std::size_t i = 0; i < count; ++i) {
                for (std::size_t c = 0; c < 3; ++c)
                    ASSERT_EQ(dst.data()[i * 4 + c], pixels[i * 3 + c]) << "pixel " << i;
                ASSERT_EQ(dst.data()[i * 4 + 3], 0) << "pixel " << i;
            }
            EXPECT_TRUE(src.canariesIntact() && dst.canariesIntact());
        }
    });
}

class GuardedFill : public ::testing::TestWithParam<Format> {};

// Rectangles of each width from a few left edges, one row and three (whole
// rows of a 32-bit surface are one run), their right edge against the guard.
TEST_P(GuardedFill, StaysInsideTheRectangle) {
    const Format f = GetParam();
    for (const Ending& ending : kEndings)
        for (const int n : kWidths)
            for (const int left : {0, 1, 3, 8})
                for (const int height : {1, 3})
                    for (const std::uint32_t colour : {0x000000u, 0x336699u}) {
                        const int width = left + n + ending.rest;
                        const std::string what = std::string(ending.name) + ", " + std::to_string(n) + " pixels from " +
                                                 std::to_string(left) + ", " + std::to_string(height) + " rows";
                        GuardedSurface got(width, height, f, spanEnd(width, height, f, left + n));
                        Surface want = twinOf(got);
                        const Rect r{left, 0, left + n, height};
                        if (const auto fault = faultIn([&] { got.surface().fill(r, colour); }))
                            FAIL() << what << ": " << describe(*fault, {{"the surface", &got.bytes()}});
                        for (int y = r.top; y < r.bottom; ++y)
                            for (int x = r.left; x < r.right; ++x) want.setPixel(x, y, colour);
                        expectSameUpToGuard(what.c_str(), got, want);
                    }
}

INSTANTIATE_TEST_SUITE_P(Formats, GuardedFill, ::testing::ValuesIn(kFormats),
                         [](const auto& param) { return nameOf(param.param); });

class GuardedBlendMask : public ::testing::TestWithParam<Format> {};

// The coverage mask in memory of its own that ends at a guard too: exactly
// the area's size, or wider than the area and cut by the clip on its right.
TEST_P(GuardedBlendMask, StaysInsideTheAreaAndTheMask) {
    atEveryVectorLevel([&] {
        const Format f = GetParam();
        static constexpr std::uint8_t kLevels[] = {0, 255, 1, 127, 128, 254, 0, 0, 0, 0, 64, 200, 255, 3, 90};
        for (const Ending& ending : kEndings)
            for (const int n : kWidths)
                for (const int left : {0, 1, 2, 3})
                    for (const int height : {1, 3})
                        for (const int cut : {0, 6}) {
                            const int width = left + n + ending.rest;
                            const int maskWidth = n + cut;
                            const int pitch = maskWidth + (cut != 0 ? 2 : 0);
                            const std::string what = std::string(ending.name) + ", " + std::to_string(n) +
                                                     " pixels from " + std::to_string(left) + ", " +
                                                     std::to_string(height) + " rows, mask " +
                                                     std::to_string(maskWidth) + " wide";
                            GuardedBytes mask(static_cast<std::size_t>(pitch) * (height - 1) + maskWidth);
                            for (std::size_t i = 0; i < mask.size(); ++i)
                                mask.data()[i] = kLevels[(i * 7 + static_cast<std::size_t>(n)) % sizeof kLevels];
                            GuardedSurface got(width, height, f, spanEnd(width, height, f, left + n));
                            Surface want = twinOf(got);
                            const Rect clip{0, 0, left + n, height};
                            const std::uint32_t colour = 0x0080FF;
                            if (const auto fault = faultIn([&] {
                                    blendMask(got.surface(), left, 0, mask.data(), maskWidth, height, pitch, colour,
                                              clip);
                                }))
                                FAIL() << what << ": "
                                       << describe(*fault, {{"the surface", &got.bytes()}, {"the mask", &mask}});
                            referenceBlend(want, left, 0, mask.data(), maskWidth, height, pitch, colour, clip);
                            expectSameUpToGuard(what.c_str(), got, want);
                            EXPECT_TRUE(mask.canariesIntact()) << what;
                        }
    });
}

INSTANTIATE_TEST_SUITE_P(Formats, GuardedBlendMask, ::testing::ValuesIn(kFormats),
                         [](const auto& param) { return nameOf(param.param); });

struct FormatPair {
    Format source;
    Format destination;
};

std::vector<FormatPair> allPairs() {
    std::vector<FormatPair> pairs;
    for (const Format s : kFormats)
        for (const Format d : kFormats) pairs.push_back(FormatPair{s, d});
    return pairs;
}

class GuardedBlit : public ::testing::TestWithParam<FormatPair> {};

// Blocks of each width and every raster operation between two surfaces,
// each block's right edge against its surface's guard, in the source and in
// the destination.
TEST_P(GuardedBlit, StaysInsideBothBlocks) {
    atEveryVectorLevel([&] {
        const auto [sf, df] = GetParam();
        for (const Rop& rop : kRops)
            for (const Ending& ending : kEndings)
                for (const int n : kWidths)
                    for (const int height : {1, 3})
                        for (const std::pair<int, int>& at : {std::pair{0, 0}, std::pair{2, 3}}) {
                            const int sx = at.first, dx = at.second;
                            const std::string what = std::string(rop.name) + ", " + ending.name + ", " +
                                                     std::to_string(n) + " pixels from " + std::to_string(sx) + " to " +
                                                     std::to_string(dx) + ", " + std::to_string(height) + " rows";
                            const int srcWidth = sx + n + ending.rest, dstWidth = dx + n + ending.rest;
                            GuardedSurface src(srcWidth, height, sf, spanEnd(srcWidth, height, sf, sx + n));
                            GuardedSurface got(dstWidth, height, df, spanEnd(dstWidth, height, df, dx + n));
                            const Surface srcTwin = twinOf(src);
                            Surface want = twinOf(got);
                            // The background is a colour the source has, so that a
                            // monochrome destination gets both white and black.
                            const MonoColours mono{0x00102030u, srcTwin.pixel(sx, 0)};
                            const std::uint32_t brush = 0x00A05010;
                            if (const auto fault = faultIn([&] {
                                    blit(got.surface(), dx, 0, n, height, &src.surface(), sx, 0, rop.code, brush, mono);
                                }))
                                FAIL() << what << ": "
                                       << describe(*fault,
                                                   {{"the destination", &got.bytes()}, {"the source", &src.bytes()}});
                            referenceBlit(want, dx, 0, n, height, &srcTwin, sx, 0, rop.code, brush, mono);
                            expectSameUpToGuard(what.c_str(), got, want);
                            EXPECT_TRUE(src.bytes().canariesIntact()) << what;
                        }
    });
}

INSTANTIATE_TEST_SUITE_P(Formats, GuardedBlit, ::testing::ValuesIn(allPairs()), [](const auto& param) {
    return std::string(nameOf(param.param.source)) + "To" + nameOf(param.param.destination);
});

class GuardedMove : public ::testing::TestWithParam<Format> {};

// A block moved within one surface by a few pixels each way, its rows and
// pixels overlapping their source. The surface ends at the guard; the block
// or its source reaches the surface's right edge, and when the rows move,
// one of them holds the last row in memory.
TEST_P(GuardedMove, StaysInsideTheSurface) {
    const Format f = GetParam();
    constexpr int kHeight = 3;
    const int lastRow = lastRowInMemory(kHeight, f);
    for (const std::uint32_t rop : {0x00CC0020u, 0x00660046u})
        for (const int n : kWidths)
            for (const std::pair<int, int>& by :
                 {std::pair{1, 0}, std::pair{-1, 0}, std::pair{3, 0}, std::pair{-3, 0}, std::pair{0, 1},
                  std::pair{0, -1}, std::pair{2, 1}, std::pair{-2, -1}}) {
                const int ox = by.first, oy = by.second;
                const int width = n + 3;
                const int sx = ox >= 0 ? 3 - ox : 3;
                const int dx = sx + ox;
                // Two rows: at the same place, those that hold the last row
                // in memory; moved, one block on rows 0 and 1, the other on
                // rows 1 and 2.
                const int sy = oy == 0 ? (lastRow == 0 ? 0 : 1) : (oy > 0 ? 0 : 1);
                const int dy = sy + oy;
                const std::string what = std::string(rop == 0x00CC0020u ? "SRCCOPY" : "SRCINVERT") + ", " +
                                         std::to_string(n) + " pixels moved by (" + std::to_string(ox) + ", " +
                                         std::to_string(oy) + ")";
                GuardedSurface got(width, kHeight, f, spanEnd(width, kHeight, f, width));
                Surface want = twinOf(got);
                Surface& s = got.surface();
                if (const auto fault = faultIn([&] { blit(s, dx, dy, n, 2, &s, sx, sy, rop, 0, MonoColours{}); }))
                    FAIL() << what << ": " << describe(*fault, {{"the surface", &got.bytes()}});
                referenceBlit(want, dx, dy, n, 2, &want, sx, sy, rop, 0, MonoColours{});
                expectSameUpToGuard(what.c_str(), got, want);
            }
}

INSTANTIATE_TEST_SUITE_P(Formats, GuardedMove, ::testing::ValuesIn(kFormats),
                         [](const auto& param) { return nameOf(param.param); });

// The guard itself: a write one byte past the end, and a read one byte
// before the start's page, are caught and told as such.
TEST(Guard, CatchesATouchPastTheEndAndTellsWhere) {
    GuardedBytes bytes(13);
    volatile std::uint8_t* p = bytes.data();
    const auto write = faultIn([&] { p[13] = 1; });
    ASSERT_TRUE(write.has_value());
    EXPECT_EQ(write->address, bytes.end());
    const std::string told = describe(*write, {{"the row", &bytes}});
    EXPECT_NE(told.find("byte 0 past the end of the 13 bytes of the row"), std::string::npos) << told;
    if (write->write) {
        EXPECT_TRUE(*write->write) << told;
    }
    EXPECT_FALSE(faultIn([&] { p[12] = 2; }).has_value());
    p[-1] = 3;  // a canary, inside the first page
    EXPECT_FALSE(bytes.canariesIntact());
}

}  // namespace
}  // namespace pixelstest
