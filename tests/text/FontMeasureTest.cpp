/*
 * Checks the widths that text layout relies on: the advance of one character, the total of a
 * string, and the running extents along it. The expected values are built from the font's own
 * advances rather than fixed numbers, so the tests state how the three must agree. Extents have
 * one entry for each UTF-16 unit, not for each character, which matters for surrogate pairs and
 * for control characters. The fixture opens the font before each test and stops the test if that
 * fails.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/text/FontTestSupport.h"

namespace win32::text {
namespace {

class FontMeasure : public ::testing::Test {
protected:
    void SetUp() override {
        font = testing::openOrFail({"DejaVu Sans", 14});
        ASSERT_NE(font, nullptr);
    }
    std::shared_ptr<Font> font;
};

TEST_F(FontMeasure, LatinAndCyrillicHaveAdvances) {
    for (char32_t c : {U'A', U'a', U'W', U'.', U' ', U'Ж', U'я', U'Ё', U'щ'})
        EXPECT_GT(font->advance(c), 0) << std::hex << static_cast<std::uint32_t>(c);
    // The font is proportional, so a fixed cell width for all letters would fail here.
    EXPECT_GT(font->advance(U'W'), font->advance(U'i'));
    EXPECT_GT(font->advance(U'Ж'), font->advance(U'г'));
}

TEST_F(FontMeasure, MeasureIsTheSumOfAdvances) {
    const std::u16string text = u"Съешь же ещё этих мягких french булок";
    int sum = 0;
    // Every character of this text fits in one UTF-16 unit, so a unit can be passed as a whole
    // character.
    for (char16_t u : text) sum += font->advance(u);
    EXPECT_EQ(font->measure(text), sum);
}

TEST_F(FontMeasure, ExtentsAreCumulative) {
    const std::u16string text = u"Tab,Жук";
    std::vector<int> extents;
    const int width = font->measure(text, &extents);
    ASSERT_EQ(extents.size(), text.size());
    int sum = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Each extent is the right edge of its character, counted from the start of the string.
        sum += font->advance(text[i]);
        EXPECT_EQ(extents[i], sum) << i;
        // A prefix measures exactly as wide as its extent.
        EXPECT_EQ(font->measure(std::u16string_view(text).substr(0, i + 1)), extents[i]) << i;
    }
    EXPECT_EQ(extents.back(), width);
}

TEST_F(FontMeasure, SurrogatePairsCountOnceAndShareTheirExtent) {
    const std::u16string text = u"a\U0001D400b";  // MATHEMATICAL BOLD CAPITAL A
    // One unit each for a and b, two for the character between them.
    ASSERT_EQ(text.size(), 4u);
    std::vector<int> extents;
    const int width = font->measure(text, &extents);
    const int pair = font->advance(U'\U0001D400');
    EXPECT_GT(pair, 0);
    ASSERT_EQ(extents.size(), 4u);
    EXPECT_EQ(extents[0], font->advance(U'a'));
    // The high surrogate already carries the full width of the pair and the low one adds nothing,
    // so the extents keep one entry per unit and never decrease.
    EXPECT_EQ(extents[1], extents[0] + pair);
    EXPECT_EQ(extents[2], extents[1]);
    EXPECT_EQ(extents[3], extents[2] + font->advance(U'b'));
    EXPECT_EQ(width, extents[3]);
}

TEST_F(FontMeasure, LoneSurrogatesMeasureAsReplacementCharacter) {
    const int replacement = font->advance(U'\uFFFD');
    EXPECT_GT(replacement, 0);
    // A high surrogate at the end of the text and a low one without its partner are each measured
    // as U+FFFD.
    EXPECT_EQ(font->measure(std::u16string(1, char16_t(0xD800))), replacement);
    EXPECT_EQ(font->measure(std::u16string(1, char16_t(0xDC00))), replacement);
    // A high surrogate followed by an ordinary character: two characters.
    const std::u16string broken{char16_t(0xD83D), u'x'};
    // The x must not be swallowed as the second half of a pair.
    EXPECT_EQ(font->measure(broken), replacement + font->advance(U'x'));
}

TEST_F(FontMeasure, EmptyStringMeasuresZero) {
    // Filled beforehand to show that measure replaces old contents instead of appending to them.
    std::vector<int> extents{1, 2, 3};
    EXPECT_EQ(font->measure(u"", &extents), 0);
    EXPECT_TRUE(extents.empty());
}

TEST_F(FontMeasure, ControlCharactersHaveNoWidth) {
    for (char32_t c : {U'\0', U'\t', U'\n', U'\r', U'\x1B', U'\x1F'})
        EXPECT_EQ(font->advance(c), 0) << static_cast<int>(c);
    std::vector<int> extents;
    EXPECT_EQ(font->measure(u"a\t\r\nb", &extents), font->advance(U'a') + font->advance(U'b'));
    ASSERT_EQ(extents.size(), 5u);
    // The three controls repeat the extent of the a, so the entries still line up with the units
    // of the text.
    EXPECT_EQ(extents[1], extents[0]);
    EXPECT_EQ(extents[3], extents[0]);
}

TEST_F(FontMeasure, MissingGlyphsTakeTheNotdefAdvance) {
    // Code points with no glyph in DejaVu Sans (unassigned plane-15 and
    // plane-3 characters) share the .notdef glyph.
    const int a = font->advance(U'\U000F0000');
    const int b = font->advance(U'\U00030000');
    EXPECT_GT(a, 0);
    EXPECT_EQ(a, b);
}

}  // namespace
}  // namespace win32::text
