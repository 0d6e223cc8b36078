/*
 * Draws short Latin and Cyrillic texts onto white memory surfaces and judges the result pixel by
 * pixel. The fixture opens the font anew for each test, and each test makes its own surfaces, so
 * no drawing carries over. Where exact glyph shapes would be too brittle to write down, a test
 * compares two drawings that must agree, such as clipped against unclipped or whole against
 * pieces. Checks that some ink exists keep a blank surface from passing such comparisons.
 */
#include <gtest/gtest.h>

#include "tests/text/FontTestSupport.h"

namespace win32::text {
namespace {

using pixels::Format;
using pixels::Rect;
using pixels::Surface;
using testing::kBlack;
using testing::kWhite;
using testing::whiteSurface;

class FontDraw : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can use
        // `font` without checking it.
        font = testing::openOrFail({"DejaVu Sans", 14});
        ASSERT_NE(font, nullptr);
    }
    std::shared_ptr<Font> font;
};

TEST_F(FontDraw, CyrillicGlyphInksInsideItsCell) {
    auto s = whiteSurface(60, 40);
    font->draw(s, 10, 8, u"Ж", kBlack, s.bounds());
    const Rect ink = testing::inkBox(s);
    ASSERT_FALSE(ink.empty());
    // The draw position is the top left corner of the cell, not the baseline; the baseline lies
    // `ascent` rows further down.
    const Rect cell{10, 8, 10 + font->measure(u"Ж"), 8 + font->metrics().height};
    EXPECT_GE(ink.left, cell.left);
    EXPECT_LE(ink.right, cell.right);
    EXPECT_GE(ink.top, cell.top);
    EXPECT_LE(ink.bottom, cell.bottom);
    // A capital reaches from near the cap height down to the baseline.
    EXPECT_EQ(ink.bottom, 8 + font->metrics().ascent);
    // The bottom edge is exclusive: the last inked row is the one just above 8 + ascent.
    EXPECT_GE(ink.height(), 8);
}

TEST_F(FontDraw, BlackOnWhiteIsAntiAliasedAndLeavesTheRestWhite) {
    auto s = whiteSurface(120, 30);
    const std::u16string text = u"Quick мозг";
    font->draw(s, 4, 5, text, kBlack, s.bounds());
    const Rect cell{4, 5, 4 + font->measure(text), 5 + font->metrics().height};
    int grey = 0, black = 0;
    for (int y = 0; y < s.height(); ++y)
        for (int x = 0; x < s.width(); ++x) {
            const std::uint32_t p = s.pixel(x, y);
            if (!cell.contains(x, y)) {
                ASSERT_EQ(p, kWhite) << x << "," << y;
                continue;
            }
            // The red channel is the low byte, then green, then blue.
            const std::uint32_t r = p & 0xFF, g = (p >> 8) & 0xFF, b = (p >> 16) & 0xFF;
            EXPECT_TRUE(r == g && g == b) << "black on white must stay grey at " << x << "," << y;
            if (r == 0)
                ++black;
            else if (r != 0xFF)
                ++grey;
        }
    // Grey pixels prove the smoothed edges, black ones that strokes reach full coverage.
    EXPECT_GT(grey, 10);
    EXPECT_GT(black, 10);
}

TEST_F(FontDraw, NothingLandsOutsideTheClip) {
    const std::u16string text = u"WWWWWW";
    auto full = whiteSurface(100, 30);
    font->draw(full, 2, 2, text, kBlack, full.bounds());

    auto clipped = whiteSurface(100, 30);
    // The clip cuts through the text on all sides. Inside it the pixels must equal the unclipped
    // drawing, so clipping may neither move nor reshape a glyph.
    const Rect clip{20, 6, 50, 12};
    font->draw(clipped, 2, 2, text, kBlack, clip);
    int insideInk = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 100; ++x) {
            if (clip.contains(x, y)) {
                EXPECT_EQ(clipped.pixel(x, y), full.pixel(x, y)) << x << "," << y;
                insideInk += clipped.pixel(x, y) != kWhite;
            } else {
                EXPECT_EQ(clipped.pixel(x, y), kWhite) << x << "," << y;
            }
        }
    // Without ink inside the clip, two blank areas would compare as equal.
    EXPECT_GT(insideInk, 0);
}

TEST_F(FontDraw, TextPartlyOffTheSurfaceIsCut) {
    auto s = whiteSurface(30, 20);
    // The clip reaches far beyond the surface, so here the surface's own edges must stop the
    // writes. The text starts left of and above the surface, yet its later letters must still
    // appear.
    font->draw(s, -15, -6, u"ЖЖЖЖЖЖ", kBlack, Rect{-100, -100, 100, 100});
    EXPECT_GT(testing::countInk(s), 0);
    auto far = whiteSurface(30, 20);
    font->draw(far, 500, 500, u"ЖЖ", kBlack, far.bounds());
    EXPECT_EQ(testing::countInk(far), 0);
}

TEST_F(FontDraw, DrawingInPiecesEqualsDrawingAtOnce) {
    auto whole = whiteSurface(140, 24);
    font->draw(whole, 3, 3, u"Page Страница", kBlack, whole.bounds());

    auto pieces = whiteSurface(140, 24);
    font->draw(pieces, 3, 3, u"Page ", kBlack, pieces.bounds());
    // The second piece starts where measure says the first one ends, so drawing and measuring must
    // advance the pen by the same whole pixels.
    font->draw(pieces, 3 + font->measure(u"Page "), 3, u"Страница", kBlack, pieces.bounds());
    EXPECT_TRUE(testing::sameImage(whole, pieces));
}

TEST_F(FontDraw, RepeatedCharactersLookAlike) {
    auto s = whiteSurface(80, 24);
    font->draw(s, 0, 0, u"ёё", kBlack, s.bounds());
    // The second letter starts exactly one advance to the right, so column x must match column x +
    // adv.
    const int adv = font->advance(U'ё');
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < adv; ++x) EXPECT_EQ(s.pixel(x, y), s.pixel(x + adv, y)) << x << "," << y;
}

TEST_F(FontDraw, EmptyStringAndControlCharactersDrawNothing) {
    auto s = whiteSurface(40, 20);
    font->draw(s, 2, 2, u"", kBlack, s.bounds());
    font->draw(s, 2, 2, u"\t\r\n\x01\x1F", kBlack, s.bounds());
    EXPECT_EQ(testing::countInk(s), 0);

    auto plain = whiteSurface(60, 20);
    font->draw(plain, 2, 2, u"ab", kBlack, plain.bounds());
    auto withControls = whiteSurface(60, 20);
    // The literal is split because a hex escape takes in all hex digits that follow: "\x01a" would
    // be one character. The controls have no width, so the b must land where it does in "ab".
    font->draw(withControls, 2, 2,
               u"\x01"
               u"a\tb\r",
               kBlack, withControls.bounds());
    EXPECT_TRUE(testing::sameImage(plain, withControls));
}

TEST_F(FontDraw, EmptyClipDrawsNothing) {
    auto s = whiteSurface(40, 20);
    // Left equals right, so the clip is 0 wide though 10 high.
    font->draw(s, 2, 2, u"Ж", kBlack, Rect{10, 10, 10, 20});
    EXPECT_EQ(testing::countInk(s), 0);
}

TEST_F(FontDraw, ColourAndPixelFormatCarryOver) {
    auto screen = whiteSurface(60, 24, Format::Bgrx32);
    auto dib = whiteSurface(60, 24, Format::Bgr24);
    const std::uint32_t red = 0x0000FF;
    font->draw(screen, 3, 3, u"Rд", red, screen.bounds());
    font->draw(dib, 3, 3, u"Rд", red, dib.bounds());
    // Pixels are read back as the same colour value from both formats, so 32-bit and 24-bit
    // surfaces can be compared directly.
    EXPECT_TRUE(testing::sameImage(screen, dib));
    bool sawRed = false;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 60; ++x) {
            const std::uint32_t p = screen.pixel(x, y);
            // Red on white blends 255 with 255 in the red channel, whatever the coverage; only
            // green and blue fall towards 0.
            EXPECT_EQ(p & 0xFF, 0xFFu) << "red channel stays full";
            sawRed |= p == red;
        }
    EXPECT_TRUE(sawRed);
}

}  // namespace
}  // namespace win32::text
