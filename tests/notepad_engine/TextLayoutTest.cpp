/*
 * Lays out small documents with fixed character widths and compares every visual line, written out
 * as a string by describe(), with the line expected. The two parameterised suites run tables of
 * cases, one for plain wrapping and one for wrapping with a hyphenator, while the single tests
 * look at glyph widths, tab stops, the end of the text and how much work one line costs. Each test
 * writes its bytes to a temporary directory, opens them as a document and builds a layout over
 * that document and a width source. The width source counts its calls and the table hyphenator
 * records its questions, so some tests also check what the layout did not do.
 */
#include <gtest/gtest.h>

#include <map>

#include "tests/notepad_engine/EngineTestSupport.h"

namespace notepad {
namespace {

using testing::describe;
using testing::FixedWidths;
using testing::layoutAll;
using testing::openBytes;
using testing::TempDir;

// The last line ends at this marker, not at the size of the text. An offset equal to the size can
// still be the start of an empty last line, as after "abc\n", so it cannot also mean that nothing
// follows.
constexpr std::uint64_t kNoNext = TextLayout::kNoNextLine;

struct WrapCase {
    const char* name;
    std::string text;  // UTF-8
    int wrapWidth;
    std::vector<std::string> lines;        // describe() of each visual line
    // Byte offsets into the file, counting the line break, hanging spaces and soft hyphens that
    // the described text may leave out. Left empty, the ends are not compared.
    std::vector<std::uint64_t> ends = {};  // line ends, when the case checks them
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in place of its
// raw bytes.
void PrintTo(const WrapCase& c, std::ostream* os) { *os << c.name; }

// Widths: 7 px a character, 3 px a space; tab stops every 20 px unless said.
class Wrap : public ::testing::TestWithParam<WrapCase> {};

TEST_P(Wrap, LinesAreAsAnEditControlWrapsThem) {
    const WrapCase& c = GetParam();
    TempDir dir;
    auto doc = openBytes(dir, c.text);
    ASSERT_NE(doc, nullptr);
    FixedWidths widths;
    TextLayout layout(*doc, widths, c.wrapWidth, 20);
    const auto lines = layoutAll(layout);
    std::vector<std::string> described;
    for (const VisualLine& line : lines) described.push_back(describe(line));
    EXPECT_EQ(described, c.lines);

    // Stops here on an empty result, because front() and back() below need at least one line.
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front().begin, doc->textBegin());
    // The lines must join without a gap or overlap, even where characters are dropped or hang past
    // the edge. Otherwise moving from one line's end to the next line would skip or repeat text.
    for (std::size_t i = 1; i < lines.size(); ++i) EXPECT_EQ(lines[i].begin, lines[i - 1].end) << i;
    EXPECT_EQ(lines.back().end, kNoNext);
    if (!c.ends.empty()) {
        std::vector<std::uint64_t> ends;
        for (const VisualLine& line : lines) ends.push_back(line.end);
        EXPECT_EQ(ends, c.ends);
    }
}

// Limits are inclusive: four letters are 28 px and fit a width of 28. In "trailingSpacesHang" the
// spaces start at 21, 24, 27 and 30, so three are stored at width 30, yet the line ends at byte 9,
// after all six. A soft hyphen is two bytes in UTF-8, which is why "soft-" ends at byte 6. Some
// literals are split because a hex escape would otherwise take a following "b" as another digit.
INSTANTIATE_TEST_SUITE_P(
    Cases, Wrap,
    ::testing::Values(
        // "hello " is 38 px; "world" would end at 73.
        WrapCase{"breakAfterSpace", "hello world", 56, {"0:hello ", "0:world"}, {6, kNoNext}},
        WrapCase{"everythingFits", "hello world", 73, {"0:hello world"}},
        WrapCase{"exactFitAtTheEdge", "abcd", 28, {"0:abcd"}},
        WrapCase{"breakAfterTheLastSpaceThatFits", "aa bb cc dd", 45, {"0:aa bb ", "0:cc dd"}},
        WrapCase{"longWordBreaksWhereItStopsFitting", "abcdefghij", 30, {"0:abcd", "0:efgh", "0:ij"}, {4, 8, kNoNext}},
        WrapCase{"longWordStartsOnItsOwnLine", "ab abcdefghij", 30, {"0:ab ", "0:abcd", "0:efgh", "0:ij"}},
        WrapCase{"breakAfterHyphen", "well-known", 50, {"0:well-", "0:known"}, {5, kNoNext}},
        WrapCase{"hyphenThatFitsWholeLine", "a-b", 50, {"0:a-b"}},
        // Spaces hang past the edge: stored while they start inside it,
        // never a reason to break, and the next line starts at the word.
        WrapCase{"trailingSpacesHang", "abc      def", 30, {"0:abc   ", "0:def"}, {9, kNoNext}},
        WrapCase{"spacesAtTheEndOfTheText", "abc        ", 30, {"0:abc   "}},
        WrapCase{"characterWiderThanTheLine", "ab", 5, {"0:a", "0:b"}},
        WrapCase{"tabsGoToTabStops", "a\tb\tc", 100, {"0:a|20:b|40:c"}},
        WrapCase{"tabFromInsideACell", "abc\tx", 100, {"0:abc|40:x"}},
        WrapCase{"tabAtAStopGoesToTheNext", "\t\tx", 100, {"40:x"}},
        // The tab ends at 40; "bb" would reach 54.
        WrapCase{"breakAfterTab", "aaa\tbb", 50, {"0:aaa", "0:bb"}, {4, kNoNext}},
        WrapCase{"controlCharactersAreDropped",
                 "a\x01\x1b"
                 "b\x7f",
                 100,
                 {"0:ab\x7f"}},
        WrapCase{"emptyLines", "a\n\nb", 100, {"0:a", "", "0:b"}, {2, 3, kNoNext}},
        WrapCase{"trailingBreakGivesAnEmptyLastLine", "a\n", 100, {"0:a", ""}, {2, kNoNext}},
        WrapCase{"onlyABreak", "\r\n", 100, {"", ""}, {2, kNoNext}},
        WrapCase{"emptyDocument", "", 100, {""}, {kNoNext}},
        WrapCase{"allLineEnds", "a\r\nb\rc\nd", 100, {"0:a", "0:b", "0:c", "0:d"}, {3, 5, 7, kNoNext}},
        WrapCase{"wrappedThenBreak", "abcdef\nx", 28, {"0:abcd", "0:ef", "0:x"}, {4, 7, kNoNext}},
        WrapCase{"surrogatePairInARun",
                 "a\xF0\x9F\x98\x80"
                 "b",
                 100,
                 {"0:a\\u55357\\u56832b"}},
        WrapCase{"cyrillic", "Жук жил", 40, {"0:\\u1046\\u1091\\u1082 ", "0:\\u1078\\u1080\\u1083"}},
        // A soft hyphen takes no room and shows only where the line breaks at it.
        WrapCase{"softHyphenIsInvisibleMidLine", "soft\xC2\xADware", 100, {"0:software"}},
        WrapCase{"softHyphenBreaksShowingAHyphen", "soft\xC2\xADware", 50, {"0:soft-", "0:ware"}, {6, kNoNext}},
        WrapCase{"laterSoftHyphenWins",
                 "a\xC2\xAD"
                 "bc\xC2\xAD"
                 "defg",
                 40,
                 {"0:abc-", "0:defg"},
                 {7, kNoNext}},
        // "abc" and its "-" would need 28 px: the word breaks where it stops fitting.
        WrapCase{"softHyphenWhoseHyphenDoesNotFit",
                 "abc\xC2\xAD"
                 "defgh",
                 27,
                 {"0:abc", "0:def", "0:gh"}},
        WrapCase{"softHyphenBeforeASpace", "ab\xC2\xAD cd", 20, {"0:ab ", "0:cd"}}),
    [](const ::testing::TestParamInfo<WrapCase>& param) { return std::string(param.param.name); });

TEST(TextLayout, WidthsComeFromTheGlyphTable) {
    TempDir dir;
    auto doc = openBytes(dir, "iiii WW");
    ASSERT_NE(doc, nullptr);
    FixedWidths widths;
    // Characters listed here replace the 7 px default; the space is not listed and keeps its 3 px.
    widths.table = {{U'i', 2}, {U'W', 12}};
    TextLayout layout(*doc, widths, 30, 20);
    const auto lines = layoutAll(layout);
    // "iiii " is 11 px, "WW" would end at 35.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(describe(lines[0]), "0:iiii ");
    EXPECT_EQ(describe(lines[1]), "0:WW");
}

// A run after a tab starts at the tab stop, not at the sum of the widths before it.
TEST(TextLayout, RunsAfterTabsAreMeasuredFromTheStop) {
    TempDir dir;
    auto doc = openBytes(dir, "ab\tcd\te");
    ASSERT_NE(doc, nullptr);
    FixedWidths widths;
    TextLayout layout(*doc, widths, 200, 16);
    const auto lines = layoutAll(layout);
    ASSERT_EQ(lines.size(), 1u);
    // "ab" ends at 14 -> 16; "cd" ends at 30 -> 32.
    EXPECT_EQ(describe(lines[0]), "0:ab|16:cd|32:e");
}

TEST(TextLayout, AtEndKnowsAboutTheEmptyLastLine) {
    TempDir dir;
    FixedWidths widths;
    // The three documents are open in one directory at the same time, so each has its own file
    // name.
    auto plain = openBytes(dir, "abc", "plain.txt");
    auto broken = openBytes(dir, "abc\n", "broken.txt");
    auto empty = openBytes(dir, "", "empty.txt");
    ASSERT_TRUE(plain && broken && empty);
    TextLayout a(*plain, widths, 100, 20), b(*broken, widths, 100, 20), e(*empty, widths, 100, 20);
    EXPECT_FALSE(a.atEnd(0));
    EXPECT_TRUE(a.atEnd(3));
    // Offset 4 is the size of the file, but an empty line still starts there after the break. Only
    // the marker returned as that line's end counts as the end.
    EXPECT_FALSE(b.atEnd(4));
    EXPECT_TRUE(b.atEnd(kNoNext));
    // An empty document still has one line to lay out, so offset 0 is not its end.
    EXPECT_FALSE(e.atEnd(0));
    EXPECT_EQ(b.lineAt(4).runs.size(), 0u);
    EXPECT_EQ(b.lineAt(4).end, kNoNext);
}

TEST(TextLayout, LayingOutALineReadsOnlyThatLine) {
    TempDir dir;
    std::string text = "first line\n";
    for (int i = 0; i < 1000; ++i) text += "more text that is never laid out\n";
    auto doc = openBytes(dir, text);
    ASSERT_NE(doc, nullptr);
    FixedWidths widths;
    TextLayout layout(*doc, widths, 1000, 20);
    const VisualLine line = layout.lineAt(0);
    EXPECT_EQ(describe(line), "0:first line");
    // One call for each of the ten characters of "first line", the space included. The break and
    // the thousand lines after it are not measured.
    EXPECT_EQ(widths.calls, 10);
}

// Break points by a table, as patterns would give them; counts the words asked about.
class TableHyphenator : public Hyphenator {
public:
    // Each point is the number of characters before a break, so {2, 6} splits "hyphenation" into
    // hy, phen and ation. The lookup is exact, and a word without an entry gives no points but is
    // still recorded.
    std::vector<int> breakPoints(std::u32string_view word) override {
        asked.emplace_back(word);
        const auto it = table.find(std::u32string(word));
        return it == table.end() ? std::vector<int>{} : it->second;
    }
    std::map<std::u32string, std::vector<int>> table;
    // Words in the order they were asked about, repeats included.
    std::vector<std::u32string> asked;
};

struct HyphenCase {
    const char* name;
    std::string text;
    int wrapWidth;
    std::vector<std::string> lines;
};

void PrintTo(const HyphenCase& c, std::ostream* os) { *os << c.name; }

class Hyphenate : public ::testing::TestWithParam<HyphenCase> {};

// Letters 7 px, space 3 px, "-" 7 px; "hyphenation" breaks as hy-phen-ation.
TEST_P(Hyphenate, AWordThatDoesNotFitBreaksAtItsLastPointThatFits) {
    const HyphenCase& c = GetParam();
    TempDir dir;
    auto doc = openBytes(dir, c.text);
    ASSERT_NE(doc, nullptr);
    FixedWidths widths;
    TableHyphenator hyphenator;
    // Both spellings are needed because the table is case-sensitive and the layout passes the word
    // as it stands in the text.
    hyphenator.table = {{U"hyphenation", {2, 6}}, {U"Hyphenation", {2, 6}}};
    const TextLayout layout(*doc, widths, c.wrapWidth, 20, LayoutRules{nullptr, &hyphenator});
    std::vector<std::string> described;
    for (const VisualLine& line : layoutAll(layout)) described.push_back(describe(line));
    EXPECT_EQ(described, c.lines);
}

// The hyphen's own 7 px counts towards the fit: after "a " at 10 px, "hyphen-" ends at 59 and
// "hy-" at 31. Width 58 therefore falls back to "hy-", and width 30 moves the whole word to the
// next line, where "hy-" takes 21 px.
INSTANTIATE_TEST_SUITE_P(
    Cases, Hyphenate,
    ::testing::Values(
        // "a hyphen-" ends at 59.
        HyphenCase{"lastPointThatFits", "a hyphenation", 60, {"0:a hyphen-", "0:ation"}},
        // The rest of a broken word is no word the patterns know: it breaks where it stops fitting.
        HyphenCase{"anEarlierPointWhenTheHyphenWouldNotFit", "a hyphenation", 58, {"0:a hy-", "0:phenatio", "0:n"}},
        HyphenCase{"noPointFitsBreaksAtTheSpace", "a hyphenation", 30, {"0:a ", "0:hy-", "0:phen", "0:atio", "0:n"}},
        HyphenCase{"aWordAloneOnItsLine", "hyphenation", 50, {"0:hyphen-", "0:ation"}},
        HyphenCase{"theWholeWordIsAskedWithItsCapital", "a Hyphenation.", 60, {"0:a Hyphen-", "0:ation."}},
        HyphenCase{"aWordWithoutPointsBreaksAsBefore", "a nothingtobreak", 60, {"0:a ", "0:nothingt", "0:obreak"}},
        HyphenCase{"aWordThatFitsIsNotBroken", "a hyphenation", 200, {"0:a hyphenation"}}),
    [](const ::testing::TestParamInfo<HyphenCase>& param) { return std::string(param.param.name); });

TEST(TextLayout, HyphenationAsksOnlyAboutTheWordAtTheLinesEnd) {
    TempDir dir;
    auto doc = openBytes(dir, "one two three hyphenation four");
    ASSERT_NE(doc, nullptr);
    FixedWidths widths;
    TableHyphenator hyphenator;
    hyphenator.table = {{U"hyphenation", {2, 6}}};
    const TextLayout layout(*doc, widths, 150, 20, LayoutRules{nullptr, &hyphenator});
    // "one two three " is 93 px; "hyphen-" brings it to 142.
    EXPECT_EQ(describe(layout.lineAt(0)), "0:one two three hyphen-");
    // Words that fit before the line's end are not looked up, and "four" is never reached. The
    // word that does not fit is asked about once, whole.
    EXPECT_EQ(hyphenator.asked, std::vector<std::u32string>{U"hyphenation"});
}

}  // namespace
}  // namespace notepad
