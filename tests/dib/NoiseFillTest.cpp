// Noise fill: which draw lands in which byte, the grey and colour forms,
// the spread of the values, and what is left alone. The machine's clock is
// stopped, so the reseed from the time of day is known and every expected
// sequence can be drawn again here.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/runtime/Conversions.h"
#include "platform/runtime/DateTime.h"
#include "platform/runtime/Random.h"
#include "platform/win32/kernel/Clock.h"
#include "tests/dib/DibTestSupport.h"

namespace dibtest {
namespace {

using dib::cDIBSection;

// 2020-01-01 12:34:56.789 on the machine.
constexpr std::int64_t kNoon =
    win32::Clock::kUnixEpoch + (1'577'836'800LL + 45'296LL) * win32::Clock::kTicksPerSecond + 7'890'000LL;

// The draw is scaled to 0..255 and rounded to the nearest whole number, not cut off. A draw of
// 0.999 gives 254.745 and so 255, which plain truncation would turn into 254.
std::uint8_t expectedByte(float r) { return static_cast<std::uint8_t>(std::nearbyint(static_cast<double>(r) * 255.0)); }

// The column is a byte offset, so callers pass 3 * x plus the channel. The row is a memory row,
// and row 0 is the bottom of the picture.
std::uint8_t* byteAt(const cDIBSection& dib, int column, int row) {
    return dib.DIBSectionBitsPtr() + static_cast<std::size_t>(row) * dib.BytesPerScanLine() + column;
}

void fillWith(cDIBSection& dib, std::uint8_t value) {
    std::memset(dib.DIBSectionBitsPtr(), value, static_cast<std::size_t>(dib.BytesPerScanLine()) * dib.Height());
}

std::vector<std::uint8_t> allBytes(const cDIBSection& dib) {
    const std::uint8_t* p = dib.DIBSectionBitsPtr();
    return std::vector<std::uint8_t>(p, p + static_cast<std::size_t>(dib.BytesPerScanLine()) * dib.Height());
}

class NoiseFillTest : public DibTest {
protected:
    // With the clock stopped, Timer returns the same time to the fill and to the replay, so both
    // start from the same seed.
    NoiseFillTest() { machine().clock().freeze(kNoon); }
    // The source as the fill will find it.
    void reseedAsTheFillDoes() { runtime::Randomize(runtime::Timer()); }
};

TEST_F(NoiseFillTest, GreyNoiseGoesRowByRowFromTheBottomOneDrawAPixel) {
    cDIBSection dib;
    ASSERT_EQ(dib.Create(7, 5), runtime::True);
    dib.RandomiseBits(runtime::True);

    // Reseeding after the fill takes the source back to where the fill began. The draws below must
    // then come in the order the fill made them.
    reseedAsTheFillDoes();
    // The order of the loops is part of the check: pixel (0, 1) must hold the eighth draw, after
    // the seven pixels of row 0. Each draw fills all three channels.
    for (int row = 0; row < 5; ++row)
        for (int x = 0; x < 7; ++x) {
            const std::uint8_t v = expectedByte(runtime::Rnd());
            for (int k = 0; k < 3; ++k)
                ASSERT_EQ(*byteAt(dib, 3 * x + k, row), v) << "pixel " << x << ", memory row " << row;
        }
}

TEST_F(NoiseFillTest, ColourNoiseGoesColumnByColumnGreenDrawnBeforeRed) {
    cDIBSection dib;
    ASSERT_EQ(dib.Create(7, 5), runtime::True);
    // Blue is expected to be 0, so a start value other than 0 shows that the fill wrote it.
    fillWith(dib, 0x77);
    dib.RandomiseBits(runtime::False);

    reseedAsTheFillDoes();
    // Here the column is the outer loop and each pixel takes two draws. Column 0 uses the first
    // ten, so pixel (1, 0) gets draw 11 for green and draw 12 for red.
    for (int x = 0; x < 7; ++x)
        for (int row = 0; row < 5; ++row) {
            SCOPED_TRACE(testing::Message() << "pixel " << x << ", memory row " << row);
            const std::uint8_t green = expectedByte(runtime::Rnd());
            const std::uint8_t red = expectedByte(runtime::Rnd());
            ASSERT_EQ(*byteAt(dib, 3 * x, row), 0);
            ASSERT_EQ(*byteAt(dib, 3 * x + 1, row), green);
            ASSERT_EQ(*byteAt(dib, 3 * x + 2, row), red);
        }
}

TEST_F(NoiseFillTest, NoArgumentMeansColourNoise) {
    cDIBSection byDefault;
    cDIBSection colour;
    ASSERT_EQ(byDefault.Create(9, 4), runtime::True);
    ASSERT_EQ(colour.Create(9, 4), runtime::True);
    // Nine pixels take 27 bytes of a 28-byte row. Giving both buffers the same start value keeps
    // the spare byte from making the comparison fail.
    fillWith(byDefault, 0x55);
    fillWith(colour, 0x55);
    byDefault.RandomiseBits();
    colour.RandomiseBits(runtime::False);
    EXPECT_EQ(allBytes(byDefault), allBytes(colour));
    EXPECT_EQ(*byteAt(byDefault, 0, 0), 0);
}

TEST_F(NoiseFillTest, AnyNonZeroArgumentMeansGrey) {
    cDIBSection dib;
    ASSERT_EQ(dib.Create(64, 64), runtime::True);
    dib.RandomiseBits(static_cast<runtime::Boolean>(1));
    // Grey needs all three channels equal, and the second counter rules out a buffer that is equal
    // only because it is all zero.
    int unequal = 0;
    int blueSet = 0;
    for (int row = 0; row < 64; ++row)
        for (int x = 0; x < 64; ++x) {
            const std::uint8_t* p = byteAt(dib, 3 * x, row);
            if (p[0] != p[1] || p[1] != p[2]) ++unequal;
            if (p[0] != 0) ++blueSet;
        }
    EXPECT_EQ(unequal, 0);
    // Of 4096 grey pixels about 8 should be 0, since that value has half the usual share, so 4000
    // leaves ample room.
    EXPECT_GT(blueSet, 4000);  // grey, not colour with its blue 0
}

TEST_F(NoiseFillTest, GreyValuesSpreadEvenlyWithTheEndsHalfAsOften) {
    cDIBSection dib;
    ASSERT_EQ(dib.Create(1024, 1024), runtime::True);
    dib.RandomiseBits(runtime::True);
    std::array<int, 256> counts{};
    for (int row = 0; row < 1024; ++row)
        for (int x = 0; x < 1024; ++x) ++counts[*byteAt(dib, 3 * x, row)];

    // Interior values have width 1 on the r × 255 scale, 0 and 255 width 1/2.
    const double n = 1024.0 * 1024.0;
    double chiSquare = 0;
    for (int v = 0; v < 256; ++v) {
        // An interior value is expected about 4112 times in 1,048,576 pixels, and 0 and 255 about
        // 2056 times each.
        const double expected = (v == 0 || v == 255 ? 0.5 : 1.0) * n / 255.0;
        const double d = static_cast<double>(counts[static_cast<std::size_t>(v)]) - expected;
        chiSquare += d * d / expected;
    }
    // 255 degrees of freedom: mean 255, standard deviation about 22.6.
    EXPECT_LT(chiSquare, 255 + 5 * 22.6);
    // Dividing by the interior count makes the shares readable: near 0.5 at the ends and 1.0
    // inside. Truncating instead of rounding would leave 255 almost without hits and fail here.
    const double interior = n / 255.0;
    EXPECT_NEAR(counts[0] / interior, 0.5, 0.05);
    EXPECT_NEAR(counts[255] / interior, 0.5, 0.05);
    EXPECT_NEAR(counts[128] / interior, 1.0, 0.1);
}

TEST_F(NoiseFillTest, ColourNoiseHasBlueZeroAndUncorrelatedGreenAndRed) {
    cDIBSection dib;
    ASSERT_EQ(dib.Create(512, 512), runtime::True);
    fillWith(dib, 0xFF);
    dib.RandomiseBits(runtime::False);
    // Running sums of green, red, their squares and their product are all the correlation needs,
    // so the pixels are read only once.
    double sg = 0, sr = 0, sgg = 0, srr = 0, sgr = 0;
    long blueSet = 0;
    long equal = 0;
    for (int row = 0; row < 512; ++row)
        for (int x = 0; x < 512; ++x) {
            const std::uint8_t* p = byteAt(dib, 3 * x, row);
            if (p[0] != 0) ++blueSet;
            // Two independent draws agree in about 1028 of the 262,144 pixels. One draw used for
            // both channels would make them agree in all of them.
            if (p[1] == p[2]) ++equal;
            const double g = p[1], r = p[2];
            sg += g, sr += r, sgg += g * g, srr += r * r, sgr += g * r;
        }
    const double n = 512.0 * 512.0;
    // Covariance is the mean of the products less the product of the means. Dividing it by both
    // standard deviations gives a value from -1 to 1.
    const double cov = sgr / n - (sg / n) * (sr / n);
    const double correlation = cov / std::sqrt((sgg / n - (sg / n) * (sg / n)) * (srr / n - (sr / n) * (sr / n)));
    EXPECT_EQ(blueSet, 0);
    // One standard deviation of the correlation is about 1 / 512 here.
    EXPECT_LT(std::fabs(correlation), 0.01);
    // The mean of this many even draws strays by only about 0.14, so a tolerance of 1.0 is wide.
    EXPECT_NEAR(sg / n, 127.5, 1.0);
    EXPECT_NEAR(sr / n, 127.5, 1.0);
    // Equal green and red in about 1 pixel of 255, not in most.
    EXPECT_LT(equal, static_cast<long>(3 * n / 255));
}

TEST_F(NoiseFillTest, SpareBytesAtTheEndOfEachRowKeepTheirValues) {
    // These widths cover each possible padding: widths 1 and 5 leave one spare byte a row, 2
    // leaves two and 3 leaves three.
    for (int width : {1, 2, 3, 5}) {
        for (runtime::Boolean grey : {runtime::True, runtime::False}) {
            SCOPED_TRACE(testing::Message() << "width " << width << (grey ? ", grey" : ", colour"));
            cDIBSection dib;
            ASSERT_EQ(dib.Create(width, 6), runtime::True);
            fillWith(dib, 0xAB);
            dib.RandomiseBits(grey);
            int written = 0;
            for (int row = 0; row < 6; ++row) {
                for (int c = 3 * width; c < dib.BytesPerScanLine(); ++c) EXPECT_EQ(*byteAt(dib, c, row), 0xAB);
                for (int c = 0; c < 3 * width; ++c) written += *byteAt(dib, c, row) != 0xAB;
            }
            // A noise byte can happen to be 0xAB, so not every pixel byte has to differ. At width
            // 5 more than 81 of the 90 must.
            EXPECT_GT(written, 3 * width * 6 * 9 / 10) << "the pixels were not overwritten";
        }
    }
}

TEST_F(NoiseFillTest, EveryCallReseedsFromTheTimeOfDay) {
    cDIBSection first;
    cDIBSection second;
    ASSERT_EQ(first.Create(16, 16), runtime::True);
    ASSERT_EQ(second.Create(16, 16), runtime::True);
    first.RandomiseBits(runtime::True);
    (void)runtime::Rnd();  // moves the source on; the next fill starts afresh anyway
    second.RandomiseBits(runtime::True);
    // Sixteen pixels fill 48 bytes with no padding, so the whole memory can be compared.
    EXPECT_EQ(allBytes(first), allBytes(second));

    // A second later the seed differs, so the same buffer must receive other noise.
    machine().clock().freeze(kNoon + win32::Clock::kTicksPerSecond);
    second.RandomiseBits(runtime::True);
    EXPECT_NE(allBytes(first), allBytes(second));
}

TEST_F(NoiseFillTest, BufferWithoutPixelMemoryIsNotWrittenButTheSourceIsReseeded) {
    cDIBSection never;
    cDIBSection cleared;
    ASSERT_EQ(cleared.Create(8, 8), runtime::True);
    // Clearing leaves a size but no pixel memory, so a fill that looked only at the width would
    // write through a null pointer.
    cleared.ClearUp();  // the header keeps 8 x 8
    const std::size_t dcs = dcCount();
    const std::size_t bitmaps = bitmapCount();
    for (cDIBSection* dib : {&never, &cleared}) {
        for (runtime::Boolean grey : {runtime::True, runtime::False}) {
            // A foreign seed and one draw put the source somewhere else, so a fill that skipped
            // the reseed would be noticed.
            runtime::Randomize(1.0f);
            (void)runtime::Rnd();
            EXPECT_NO_THROW(dib->RandomiseBits(grey));
            // This draw must be taken before the replay reseeds. It equals the first draw of the
            // fresh sequence only if the fill reseeded and then drew nothing.
            const float next = runtime::Rnd();
            reseedAsTheFillDoes();
            EXPECT_EQ(next, runtime::Rnd()) << "the source was not reseeded, or was drawn from";
            EXPECT_EQ(dib->DIBSectionBitsPtr(), nullptr);
        }
    }
    EXPECT_EQ(cleared.Width(), 8);
    EXPECT_EQ(dcCount(), dcs);
    EXPECT_EQ(bitmapCount(), bitmaps);
}

TEST(RandomSource, DrawsLieInZeroToOneAndRepeatForTheSameSeed) {
    // A plain TEST has no fixture, so it sets up its own machine for the random source to live in.
    win32::MachineScope scope;
    runtime::Randomize(45296.789f);
    std::vector<float> firstRun;
    float lowest = 1, highest = 0;
    for (int i = 0; i < 100000; ++i) {
        const float r = runtime::Rnd();
        ASSERT_GE(r, 0.0f);
        ASSERT_LT(r, 1.0f);
        lowest = std::min(lowest, r);
        highest = std::max(highest, r);
        if (i < 50) firstRun.push_back(r);
    }
    // About 100 of the 100,000 draws should fall in each outer thousandth, so the extremes must
    // come this close to 0 and 1.
    EXPECT_LT(lowest, 0.001f);
    EXPECT_GT(highest, 0.999f);

    runtime::Randomize(45296.789f);
    for (float r : firstRun) ASSERT_EQ(runtime::Rnd(), r);

    // The next time the clock can tell apart (about 4 ms later) is another sequence.
    runtime::Randomize(std::nextafter(45296.789f, 86400.0f));
    // Single draws may coincide by chance, so up to two matches in 50 are accepted.
    int same = 0;
    for (float r : firstRun) same += runtime::Rnd() == r;
    EXPECT_LT(same, 3);
}

// Each machine has its own source: a run draws as in a process of its own,
// whatever ran before it or runs inside it.
TEST(RandomSource, EachMachineStartsAfreshAndDrawsOnItsOwn) {
    // Declared outside the block so that the values outlive the machine that drew them.
    std::vector<float> fresh;
    {
        win32::MachineScope first;
        for (int i = 0; i < 8; ++i) fresh.push_back(runtime::Rnd());
    }
    win32::MachineScope second;
    EXPECT_EQ(runtime::Rnd(), fresh[0]) << "the second machine took on the first one's state";
    {
        // While the inner machine exists, the reseed and the draw go to its source. The outer one
        // must then carry on with its second draw, which is why the last loop starts at 1.
        win32::MachineScope inner;
        runtime::Randomize(45296.789f);
        runtime::Rnd();
    }
    for (std::size_t i = 1; i < fresh.size(); ++i) EXPECT_EQ(runtime::Rnd(), fresh[i]) << "draw " << i;
}

}  // namespace
}  // namespace dibtest
