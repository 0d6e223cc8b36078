// Resampling: the worked byte values, the plain copy at the same size, the
// index error for sources without a second neighbour, and what is left
// behind (nothing) on every way out without a result.
#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <utility>
#include <vector>

#include "platform/runtime/Error.h"
#include "platform/win32/gdi32.h"
#include "tests/dib/DibTestSupport.h"

namespace dibtest {
namespace {

using dib::cDIBSection;
using Rows = std::vector<std::vector<int>>;  // memory row 0 first

// One byte place (0 blue, 1 green, 2 red) of every pixel, memory row 0 first.
Rows channel(const cDIBSection& dib, int k) {
    // Rows are stepped by BytesPerScanLine, not by width times 3, because each scan line is padded
    // to a multiple of 4 bytes: a picture 2 pixels wide has 6 pixel bytes and 2 spare ones per
    // row.
    Rows rows(static_cast<std::size_t>(dib.Height()));
    for (int r = 0; r < dib.Height(); ++r) {
        const std::uint8_t* row = dib.DIBSectionBitsPtr() + static_cast<std::size_t>(r) * dib.BytesPerScanLine();
        for (int x = 0; x < dib.Width(); ++x) rows[static_cast<std::size_t>(r)].push_back(row[x * 3 + k]);
    }
    return rows;
}

// Overwrites one byte place and leaves the other two, and the spare bytes, as they were. The
// indexing is unchecked, so rows must hold at least Height() rows of Width() values, each from 0
// to 255 to survive the cast.
void setChannel(cDIBSection& dib, int k, const Rows& rows) {
    for (int r = 0; r < dib.Height(); ++r) {
        std::uint8_t* row = dib.DIBSectionBitsPtr() + static_cast<std::size_t>(r) * dib.BytesPerScanLine();
        for (int x = 0; x < dib.Width(); ++x)
            row[x * 3 + k] = static_cast<std::uint8_t>(rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(x)]);
    }
}

// The copy takes in the spare bytes at the row ends. A section without pixel memory gives an empty
// vector, so before-and-after comparisons also work for a source that was never created.
std::vector<std::uint8_t> allBytes(const cDIBSection& dib) {
    const std::uint8_t* p = dib.DIBSectionBitsPtr();
    if (p == nullptr) return {};
    return std::vector<std::uint8_t>(p, p + static_cast<std::size_t>(dib.BytesPerScanLine()) * dib.Height());
}

// The spare bytes get noise too, not just the pixels. The same seed gives the same bytes on every
// run, so a failing case can be repeated. The section must have pixel memory.
void fillRandom(cDIBSection& dib, unsigned seed) {
    std::mt19937 gen(seed);
    std::uint8_t* p = dib.DIBSectionBitsPtr();
    const std::size_t n = static_cast<std::size_t>(dib.BytesPerScanLine()) * dib.Height();
    for (std::size_t i = 0; i < n; ++i) p[i] = static_cast<std::uint8_t>(gen() & 0xFF);
}

// An independent rendering of the interpolation, with the storage rules
// written out: the float variables are floats, every product is a double.
std::vector<std::uint8_t> reference(const std::vector<std::uint8_t>& src, int srcW, int srcH, int dstW, int dstH) {
    // Rounds the row length up to a multiple of 4: 37 pixels are 111 bytes and take 112, 5 pixels
    // are 15 bytes and take 16.
    const int srcStride = (srcW * 3 + 3) & ~3;
    const int dstStride = (dstW * 3 + 3) & ~3;
    std::vector<std::uint8_t> out(static_cast<std::size_t>(dstStride) * dstH, 0);
    // Dividing by the target size, not by the target size less one, keeps the largest position
    // below srcW - 1, so a source at least 2 pixels wide always has a neighbour at ix + 1. From 2
    // to 4 pixels the factor is 0.25 and the last position 0.75. The division is done in double
    // and narrowed only afterwards.
    const float kx = static_cast<float>(static_cast<double>(srcW - 1) / dstW);
    const float ky = static_cast<float>(static_cast<double>(srcH - 1) / dstH);
    // Takes a byte column, not a pixel column, and a memory row. The checked at() throws when an
    // index passes the end of the source, so the reference cannot quietly read foreign memory.
    auto at = [&](int c, int r) { return static_cast<float>(src.at(static_cast<std::size_t>(r) * srcStride + c)); };
    for (int y = 0; y < dstH; ++y) {
        const float sy = static_cast<float>(static_cast<double>(y) * ky);
        const int iy = static_cast<int>(std::floor(sy));
        const float fy = static_cast<float>(static_cast<double>(sy) - iy);
        for (int x = 0; x < dstW; ++x) {
            const float sx = static_cast<float>(static_cast<double>(x) * kx);
            const int ix = static_cast<int>(std::floor(sx));
            const float fx = static_cast<float>(static_cast<double>(sx) - ix);
            for (int k = 0; k < 3; ++k) {
                // The two vertical blends are each rounded to a whole number before the horizontal
                // one uses them, and this order shows in the result. With columns 0, 200 and 100,
                // 50 and both fractions 0.25, the blends are 50 and 88, which give 59.5 and so 60;
                // an unrounded 87.5 would give 59.375 and so 59. In the default rounding mode
                // nearbyint takes ties to the even number.
                const double left = std::nearbyint(static_cast<double>(at(3 * ix + k, iy)) * (1.0 - fy) +
                                                   static_cast<double>(at(3 * ix + k, iy + 1)) * fy);
                const double right = std::nearbyint(static_cast<double>(at(3 * ix + 3 + k, iy)) * (1.0 - fy) +
                                                    static_cast<double>(at(3 * ix + 3 + k, iy + 1)) * fy);
                const double v = std::nearbyint(left * (1.0 - fx) + right * fx);
                out[static_cast<std::size_t>(y) * dstStride + 3 * x + k] =
                    static_cast<std::uint8_t>(std::clamp(v, 0.0, 255.0));
            }
        }
    }
    return out;
}

// The pixel bytes only: the destination's spare bytes are not the resampler's.
void expectPixelBytes(const cDIBSection& dib, const std::vector<std::uint8_t>& want) {
    // The sizes are compared first, spare bytes included, so that one index fits both buffers. A
    // failed ASSERT leaves only this helper, at the first wrong byte; the calling test goes on.
    const std::vector<std::uint8_t> got = allBytes(dib);
    ASSERT_EQ(got.size(), want.size());
    const auto stride = static_cast<std::size_t>(dib.BytesPerScanLine());
    for (int r = 0; r < dib.Height(); ++r)
        for (int c = 0; c < dib.Width() * 3; ++c) {
            const std::size_t i = static_cast<std::size_t>(r) * stride + static_cast<std::size_t>(c);
            ASSERT_EQ(got[i], want[i]) << "memory row " << r << ", byte column " << c;
        }
}

using ResampleTest = DibTest;

TEST_F(ResampleTest, TwoByTwoToFourByFourGivesTheWorkedBlueRowsTiesToEven) {
    cDIBSection src;
    ASSERT_EQ(src.Create(2, 2), runtime::True);
    // Both factors are 1/4, so the positions are 0, 0.25, 0.5 and 0.75 each way. In row 3 the
    // right blend is 100 × 0.25 + 50 × 0.75 = 62.5; taken as 62 it makes the last pixel 37.5 +
    // 46.5 = 84, while 63 would make it 85.
    setChannel(src, 0, Rows{{0, 100}, {200, 50}});

    const std::shared_ptr<cDIBSection> out = src.Resample(4, 4);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->Width(), 4);
    EXPECT_EQ(out->Height(), 4);
    // Row 1, pixel 1: right blend 87.5 -> 88 and 59.5 -> 60; row 3, pixel 2: 62.5 -> 62.
    EXPECT_EQ(channel(*out, 0), (Rows{{0, 25, 50, 75}, {50, 60, 69, 78}, {100, 94, 88, 81}, {150, 128, 106, 84}}));
    // Green and red were not written after Create, so zeros here also show that blue does not leak
    // into its neighbours.
    EXPECT_EQ(channel(*out, 1), Rows(4, std::vector<int>(4, 0)));
    EXPECT_EQ(channel(*out, 2), Rows(4, std::vector<int>(4, 0)));
}

TEST_F(ResampleTest, ThreeByTwoToWidthFourNeverReachesTheLastSourcePixel) {
    cDIBSection src;
    ASSERT_EQ(src.Create(3, 2), runtime::True);
    // Equal rows take the vertical blend out of play, although row 1 does sample halfway between
    // them. Only the horizontal factor, 2 / 4 = 0.5, shapes the result.
    setChannel(src, 0, Rows{{1, 2, 3}, {1, 2, 3}});

    const std::shared_ptr<cDIBSection> out = src.Resample(2, 4);  // height first
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(out->Width(), 4);
    ASSERT_EQ(out->Height(), 2);
    // Positions 0, 0.5, 1, 1.5: 1.5 gives 2 and 2.5 gives 2.
    EXPECT_EQ(channel(*out, 0), (Rows{{1, 2, 2, 2}, {1, 2, 2, 2}}));
}

TEST_F(ResampleTest, ScaleFactorIsStoredAsAFloatWhich64BitArithmeticWouldMiss) {
    cDIBSection src;
    ASSERT_EQ(src.Create(2, 2), runtime::True);
    setChannel(src, 0, Rows{{146, 61}, {7, 255}});  // ky = 1, fy = 0: row 1 does not count

    const std::shared_ptr<cDIBSection> out = src.Resample(1, 10);
    ASSERT_NE(out, nullptr);
    // The blend is 146 - 85 × fx, which falls on a half at every odd x. The float nearest to 0.1
    // is slightly larger than 0.1, so x = 1 lands just under 137.5 and gives 137; at x = 7 the
    // stored position is slightly under 0.7, which lifts 86.5 to 87.
    const std::vector<int> want = {146, 137, 129, 120, 112, 104, 95, 87, 78, 69};
    EXPECT_EQ(channel(*out, 0), Rows{want});

    // The same blends with kx, sx and fx kept as doubles.
    std::vector<int> allDouble;
    for (int x = 0; x < 10; ++x) {
        const double sx = x * (1.0 / 10.0);
        const double fx = sx - std::floor(sx);
        allDouble.push_back(static_cast<int>(std::nearbyint(146.0 * (1.0 - fx) + 61.0 * fx)));
    }
    // These checks prove that the source values can tell the two ways of computing apart. At x = 1
    // the double blend is the tie 137.5, which goes to the even 138. Other source values could
    // make both lists equal, and the test would then show nothing about float storage.
    EXPECT_EQ(allDouble[1], 138);
    EXPECT_EQ(allDouble[7], 86);
    EXPECT_EQ(allDouble[9], 70);
    for (int x : {1, 7, 9}) EXPECT_NE(allDouble[static_cast<std::size_t>(x)], want[static_cast<std::size_t>(x)]);
}

TEST_F(ResampleTest, OnlyTheWidthChangesYetEveryRowButTheFirstIsBlended) {
    // Rows of one value each; ky = 3 / 4, so row y samples position 0.75 y.
    cDIBSection src;
    ASSERT_EQ(src.Create(3, 4), runtime::True);
    setChannel(src, 1, Rows{{0, 0, 0}, {40, 40, 40}, {80, 80, 80}, {120, 120, 120}});

    const std::shared_ptr<cDIBSection> out = src.Resample(4, 6);
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(out->Height(), 4);
    // Row 1 is 0 × 0.25 + 40 × 0.75 = 30, and row 3, at position 2.25, is 80 × 0.75 + 120 × 0.25 =
    // 90. An unchanged height therefore does not mean unchanged rows, and the last source value,
    // 120, never appears.
    EXPECT_EQ(channel(*out, 1), (Rows{std::vector<int>(6, 0), std::vector<int>(6, 30), std::vector<int>(6, 60),
                                      std::vector<int>(6, 90)}));
}

TEST_F(ResampleTest, OnlyTheHeightChangesYetTheColumnsAreBlended) {
    // Columns of one value each; kx = 2 / 3.
    cDIBSection src;
    ASSERT_EQ(src.Create(3, 2), runtime::True);
    setChannel(src, 2, Rows{{0, 90, 180}, {0, 90, 180}});

    const std::shared_ptr<cDIBSection> out = src.Resample(5, 3);
    ASSERT_NE(out, nullptr);
    // Positions 0, 2/3 and 4/3 as floats.
    EXPECT_EQ(channel(*out, 2), Rows(5, std::vector<int>{0, 60, 120}));
}

TEST_F(ResampleTest, EveryByteFollowsTheStorageRulesOnLargerPictures) {
    struct Case {
        int srcW, srcH, dstW, dstH;
    };
    // The sizes mix growing and shrinking in both directions, in one picture or apart. Widths of
    // 37 and 5 leave a spare byte in each source row, 320 leaves none, and 2 x 2 is the smallest
    // source that can be blended.
    const Case cases[] = {{37, 23, 50, 11}, {37, 23, 13, 40}, {5, 5, 101, 3}, {320, 240, 160, 120}, {2, 2, 7, 9}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.srcW << "x" << c.srcH << " -> " << c.dstW << "x" << c.dstH);
        cDIBSection src;
        ASSERT_EQ(src.Create(c.srcW, c.srcH), runtime::True);
        fillRandom(src, static_cast<unsigned>(c.srcW * 1000 + c.dstW));
        // Taken before the call, this copy serves both as the input of the reference and as the
        // proof that the source stays untouched.
        const std::vector<std::uint8_t> before = allBytes(src);

        const std::shared_ptr<cDIBSection> out = src.Resample(c.dstH, c.dstW);
        ASSERT_NE(out, nullptr);
        expectPixelBytes(*out, reference(before, c.srcW, c.srcH, c.dstW, c.dstH));
        EXPECT_EQ(allBytes(src), before) << "the source was changed";
    }
}

TEST_F(ResampleTest, EqualSizeIsAByteForByteCopyIntoANewBuffer) {
    struct Case {
        int width, height;
    };
    // At its own size even 1 x 1 must give a picture, although it has no second neighbour to blend
    // with.
    for (const Case c : {Case{1, 1}, Case{5, 3}, Case{320, 240}}) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        cDIBSection src;
        ASSERT_EQ(src.Create(c.width, c.height), runtime::True);
        fillRandom(src, static_cast<unsigned>(c.width));
        const std::vector<std::uint8_t> before = allBytes(src);
        // Counted once the source exists, so the rise by one checked below is the DC and the
        // bitmap of the copy alone.
        const std::size_t dcs = dcCount();
        const std::size_t bitmaps = bitmapCount();

        const std::shared_ptr<cDIBSection> copy = src.Resample(c.height, c.width);
        ASSERT_NE(copy, nullptr);
        // The caller is the sole owner: neither the source nor anything else keeps a share of the
        // new object.
        EXPECT_EQ(copy.use_count(), 1);
        EXPECT_NE(copy->hDib(), src.hDib());
        EXPECT_NE(copy->DIBSectionBitsPtr(), src.DIBSectionBitsPtr());
        EXPECT_EQ(copy->Width(), c.width);
        EXPECT_EQ(copy->Height(), c.height);
        expectPixelBytes(*copy, before);
        EXPECT_EQ(allBytes(src), before);
        EXPECT_EQ(dcCount(), dcs + 1);
        EXPECT_EQ(bitmapCount(), bitmaps + 1);
    }
}

TEST_F(ResampleTest, SourceWithoutASecondNeighbourRaisesErrorNineAndLeavesNothing) {
    struct Case {
        const char* name;
        int srcW, srcH;  // 0 x 0: never created
        int dstW, dstH;
    };
    // Every target differs from its source in at least one dimension, so none is a plain copy. One
    // missing neighbour is enough: the first case keeps its width of 1 and still fails, because
    // column 1 does not exist.
    const Case cases[] = {
        {"1 pixel wide, taller", 1, 3, 1, 4}, {"1 pixel wide, wider", 1, 3, 2, 3}, {"1 pixel high, wider", 3, 1, 4, 1},
        {"1 pixel high, higher", 3, 1, 3, 2}, {"1 x 1, larger", 1, 1, 2, 2},       {"never created", 0, 0, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cDIBSection src;
        // The last case skips Create, so its source has no pixel memory, its byte copy is empty
        // and its size stays 0 x 0.
        if (c.srcW > 0) {
            ASSERT_EQ(src.Create(c.srcW, c.srcH), runtime::True);
            fillRandom(src, 5);
        }
        const std::vector<std::uint8_t> before = allBytes(src);
        const HDC srcDC = src.hdc();
        const std::size_t dcs = dcCount();
        const std::size_t bitmaps = bitmapCount();

        try {
            (void)src.Resample(c.dstH, c.dstW);
            ADD_FAILURE() << "no error raised, an object came back";
        } catch (const runtime::RuntimeError& e) {
            EXPECT_EQ(e.number(), runtime::err::kSubscript);
            EXPECT_EQ(e.description(), u"Subscript out of range");
        }
        // By now the error has left Resample, so whatever it had made for the result must be gone
        // again. The counts were taken with the source alive, which is why they must match
        // exactly.
        EXPECT_EQ(dcCount(), dcs) << "the new buffer's DC was left behind";
        EXPECT_EQ(bitmapCount(), bitmaps) << "the new buffer's section was left behind";
        EXPECT_EQ(allBytes(src), before);
        EXPECT_EQ(src.hdc(), srcDC);
        EXPECT_EQ(src.Width(), c.srcW);
        EXPECT_EQ(src.Height(), c.srcH);
    }
}

TEST_F(ResampleTest, SizeThatCreateRefusesGivesNoObjectAndNoError) {
    cDIBSection src;
    ASSERT_EQ(src.Create(4, 4), runtime::True);
    const std::size_t dcs = dcCount();
    const std::size_t bitmaps = bitmapCount();
    struct Case {
        int height, width;
    };
    for (const Case c : {Case{0, 4}, Case{4, 0}, Case{0, 0}, Case{-1, 3}, Case{3, -7}}) {
        SCOPED_TRACE(testing::Message() << "height " << c.height << ", width " << c.width);
        std::shared_ptr<cDIBSection> out;
        // Both checks are needed: out starts as null, so a call that threw would leave it null as
        // well.
        EXPECT_NO_THROW(out = src.Resample(c.height, c.width));
        EXPECT_EQ(out, nullptr);
        EXPECT_EQ(dcCount(), dcs);
        EXPECT_EQ(bitmapCount(), bitmaps);
    }
}

TEST_F(ResampleTest, OverflowInsideCreateReachesTheCallerAndLeavesNothing) {
    cDIBSection src;
    ASSERT_EQ(src.Create(4, 4), runtime::True);
    const std::size_t dcs = dcCount();
    const std::size_t bitmaps = bitmapCount();
    // 715827883 × 3 = 2147483649, just above the 32-bit limit of 2147483647; one pixel less would
    // give 2147483646 and fit. Unlike a zero or negative size, which gives a null pointer, this
    // one must arrive as an error.
    try {
        (void)src.Resample(1, 715827883);  // width × 3 does not fit 32 bits
        ADD_FAILURE() << "no error raised";
    } catch (const runtime::RuntimeError& e) {
        EXPECT_EQ(e.number(), runtime::err::kOverflow);
    }
    EXPECT_EQ(dcCount(), dcs);
    EXPECT_EQ(bitmapCount(), bitmaps);
}

TEST_F(ResampleTest, BufferWithoutPixelMemoryButWithASizeGivesNoObject) {
    cDIBSection cleared;
    ASSERT_EQ(cleared.Create(4, 4), runtime::True);
    cleared.ClearUp();  // keeps 4 x 4 in the header
    cDIBSection refused;
    ASSERT_EQ(refused.Create(0, 6), runtime::False);  // records 0 x 6
    const std::size_t dcs = dcCount();
    const std::size_t bitmaps = bitmapCount();

    for (cDIBSection* src : {&cleared, &refused}) {
        // The pairs are height, then width. 4, 4 repeats the size recorded in the cleared source
        // and 6, 0 that of the refused one, so equal and different sizes are both tried on each. A
        // recorded size makes the difference here: the source that was never created raises an
        // error instead.
        for (const auto& [height, width] : {std::pair{4, 4}, std::pair{8, 8}, std::pair{6, 0}, std::pair{2, 3}}) {
            SCOPED_TRACE(testing::Message()
                         << src->Width() << "x" << src->Height() << " -> " << width << "x" << height);
            std::shared_ptr<cDIBSection> out;
            EXPECT_NO_THROW(out = src->Resample(height, width));
            EXPECT_EQ(out, nullptr);
            EXPECT_EQ(dcCount(), dcs);
            EXPECT_EQ(bitmapCount(), bitmaps);
        }
    }
}

}  // namespace
}  // namespace dibtest
