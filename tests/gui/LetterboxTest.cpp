// The emulated screen fitted into the host window, and host points mapped back.
#include <gtest/gtest.h>

#include "host/gui/Letterbox.h"

namespace {

using host::gui::fitLetterbox;
using host::gui::Letterbox;
using host::gui::Point;

constexpr int kW = 1280;
constexpr int kH = 1024;

struct FitCase {
    int outW, outH;
    Letterbox expected;
};

class Fits : public ::testing::TestWithParam<FitCase> {};

// The smaller of the two ratios sets the scale, and the space left over is halved. For 880 x 900
// the width decides: 880 / 1280 = 0.6875 gives a height of 704, and (900 - 704) / 2 = 98 is the
// upper bar.
TEST_P(Fits, KeepTheAspectAndCentre) {
    const FitCase& c = GetParam();
    const Letterbox b = fitLetterbox(kW, kH, c.outW, c.outH);
    EXPECT_EQ(b.x, c.expected.x);
    EXPECT_EQ(b.y, c.expected.y);
    EXPECT_EQ(b.width, c.expected.width);
    EXPECT_EQ(b.height, c.expected.height);
}

INSTANTIATE_TEST_SUITE_P(Cases, Fits,
                         ::testing::Values(FitCase{1280, 1024, {0, 0, 1280, 1024}},  // one to one
                                           FitCase{880, 704, {0, 0, 880, 704}},      // exact scale, no bars
                                           FitCase{1000, 704, {60, 0, 880, 704}},    // bars left and right
                                           FitCase{880, 900, {0, 98, 880, 704}},     // bars above and below
                                           FitCase{1001, 700, {63, 0, 875, 700}},    // rounded to the nearest pixel
                                           FitCase{2560, 2048, {0, 0, 2560, 2048}},  // larger than the screen
                                           FitCase{0, 700, {0, 0, 0, 0}}));          // nothing to show in

TEST(Letterbox, CornersOfThePictureMapToCornersOfTheScreen) {
    const Letterbox b = fitLetterbox(kW, kH, 1000, 704);
    const auto topLeft = toSource(b, kW, kH, Point{b.x, b.y});
    // The far edges are exclusive, so the last picture pixel is at x + width - 1, here 60 + 880 -
    // 1 = 939. It must reach the last screen column although the picture is smaller than the
    // screen.
    const auto bottomRight = toSource(b, kW, kH, Point{b.x + b.width - 1, b.y + b.height - 1});
    ASSERT_TRUE(topLeft && bottomRight);
    EXPECT_EQ(topLeft->x, 0);
    EXPECT_EQ(topLeft->y, 0);
    EXPECT_EQ(bottomRight->x, kW - 1);
    EXPECT_EQ(bottomRight->y, kH - 1);
}

TEST(Letterbox, PointsOnTheBarsMapToNothingOrClampToTheEdge) {
    const Letterbox b = fitLetterbox(kW, kH, 1000, 704);  // bars 60 wide at both sides
    // The picture covers columns 60 to 939, so these points and the two accepted ones below test
    // each side of both borders.
    EXPECT_FALSE(toSource(b, kW, kH, Point{59, 300}));
    EXPECT_FALSE(toSource(b, kW, kH, Point{940, 300}));
    EXPECT_FALSE(toSource(b, kW, kH, Point{500, -1}));
    EXPECT_TRUE(toSource(b, kW, kH, Point{60, 300}));
    EXPECT_TRUE(toSource(b, kW, kH, Point{939, 300}));
    // The clamped form always yields a point: the column is pulled to the nearest edge, while the
    // row, which lies within the picture, is scaled as usual, 352 to 512.
    const Point left = toSourceClamped(b, kW, kH, Point{10, 352});
    const Point right = toSourceClamped(b, kW, kH, Point{999, 352});
    EXPECT_EQ(left.x, 0);
    EXPECT_EQ(right.x, kW - 1);
    EXPECT_EQ(left.y, 512);
}

TEST(Letterbox, OneToOneMapsEveryPixelToItself) {
    const Letterbox b = fitLetterbox(kW, kH, kW, kH);
    for (int x = 0; x < kW; x += 7) {
        // The remainder keeps y within the 1024 rows once x goes beyond them: column 1029 is
        // paired with row 5.
        const auto p = toSource(b, kW, kH, Point{x, x % kH});
        ASSERT_TRUE(p);
        EXPECT_EQ(p->x, x);
        EXPECT_EQ(p->y, x % kH);
    }
}

TEST(Letterbox, AScaledPointComesBackWithinOneScreenPixel) {
    const Letterbox b = fitLetterbox(kW, kH, 1000, 704);
    const double scale = static_cast<double>(b.width) / kW;
    for (const Point s : {Point{0, 0}, Point{271, 932}, Point{640, 512}, Point{1279, 1023}, Point{44, 655}}) {
        // Adding 0.5 aims at the middle of the screen pixel. At a scale of 0.6875 some screen
        // pixels share a host pixel, so an exact return cannot be demanded: row 932 goes to 641,
        // whose middle scales back to 933.
        const Point out{b.x + static_cast<int>((s.x + 0.5) * scale), b.y + static_cast<int>((s.y + 0.5) * scale)};
        const auto back = toSource(b, kW, kH, out);
        ASSERT_TRUE(back);
        EXPECT_LE(std::abs(back->x - s.x), 1) << s.x;
        EXPECT_LE(std::abs(back->y - s.y), 1) << s.y;
    }
}

}  // namespace
