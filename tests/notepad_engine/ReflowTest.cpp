// Reflow of hard-wrapped texts: which line breaks join, as the lines the
// layout makes show it, and that the joining needs nothing but a bounded
// look at the text.
#include <gtest/gtest.h>

#include <sstream>

#include "platform/notepad/engine/Reflow.h"
#include "platform/notepad/engine/ReflowReader.h"
#include "tests/notepad_engine/EngineTestSupport.h"
#include "tests/support/HardWrapped.h"

namespace notepad {
namespace {

using testing::describe;
using testing::FixedWidths;
using testing::layoutAll;
using testing::openBytes;
using testing::TempDir;

// Lines of the text as the layout shows them with reflow at a width no paragraph reaches.
std::vector<std::string> reflowed(const std::string& text, int wrapWidth = 100000) {
    TempDir dir;
    auto doc = openBytes(dir, text);
    if (!doc) return {};
    const ReflowRules rules = reflowRulesFor(*doc);
    FixedWidths widths;
    const TextLayout layout(*doc, widths, wrapWidth, 20, LayoutRules{&rules, nullptr});
    std::vector<std::string> lines;
    for (const VisualLine& line : layoutAll(layout)) lines.push_back(describe(line));
    return lines;
}

// Eight lines of about 40 characters: what sets the text's usual length.
const std::string kBody = "one two three four five six seven eight\n"
                          "nine ten eleven twelve thirteen fourteen\n"
                          "fifteen sixteen seventeen eighteen nine\n"
                          "twenty one twenty two twenty three four\n";

struct JoinCase {
    const char* name;
    std::string text;
    std::vector<std::string> lines;
};

void PrintTo(const JoinCase& c, std::ostream* os) { *os << c.name; }

class Join : public ::testing::TestWithParam<JoinCase> {};

// Every text ends in a line break, so an empty line follows as in any text.
TEST_P(Join, ParagraphsComeOutAsOneLineEach) {
    std::vector<std::string> lines = GetParam().lines;
    if (lines.back() != "") lines.push_back("");
    EXPECT_EQ(reflowed(GetParam().text), lines);
}

const std::string kJoinedBody =
    "0:one two three four five six seven eight nine ten eleven twelve thirteen fourteen fifteen sixteen "
    "seventeen eighteen nine twenty one twenty two twenty three four";

INSTANTIATE_TEST_SUITE_P(
    Cases, Join,
    ::testing::Values(
        JoinCase{"blankLinesEndParagraphs", kBody + "\n" + kBody, {kJoinedBody, "", kJoinedBody}},
        JoinCase{"blankLineOfSpacesEndsToo", kBody + "   \n" + kBody, {kJoinedBody, "0:   ", kJoinedBody}},
        JoinCase{"indentedLineStartsAParagraph", kBody + "  " + kBody, {kJoinedBody, "0:  " + kJoinedBody.substr(2)}},
        JoinCase{"tabIndentStartsAParagraph", kBody + "\t" + kBody, {kJoinedBody, "20:" + kJoinedBody.substr(2)}},
        JoinCase{"shortLineEndsItsParagraph", kBody + "the end.\n" + kBody, {kJoinedBody + " the end.", kJoinedBody}},
        JoinCase{"hyphenBeforeASmallLetterJoinsWithoutASpace",
                 kBody + "a word that comes to its end with well-\nknown letters at the end of the line\n",
                 {kJoinedBody + " a word that comes to its end with well-known letters at the end of the line"}},
        JoinCase{"hyphenBeforeACapitalKeepsTheSpace",
                 kBody + "and so a line that is ended by Jean-\nPaul who goes on to the end of the line\n",
                 {kJoinedBody + " and so a line that is ended by Jean- Paul who goes on to the end of the line"}},
        JoinCase{"dashAfterASpaceKeepsTheSpace",
                 kBody + "a line that ends with a dash as here -\nand goes on with the next line of text\n",
                 {kJoinedBody + " a line that ends with a dash as here - and goes on with the next line of text"}},
        JoinCase{"softHyphenAtTheEndJoinsUnseen",
                 kBody + "a line with a word broken by a soft inter\xC2\xAD\nnational hyphen at its end here\n",
                 {kJoinedBody + " a line with a word broken by a soft international hyphen at its end here"}},
        JoinCase{"trailingSpacesAddNoSecondSpace",
                 "one two three four five six seven eight  \n" + kBody.substr(40),
                 {"0:one two three four five six seven eight  nine ten eleven twelve thirteen fourteen fifteen "
                  "sixteen seventeen eighteen nine twenty one twenty two twenty three four"}},
        JoinCase{"windowsLineEnds",
                 "one two three four five six seven eight\r\nnine ten eleven twelve thirteen fourteen\r\n",
                 {"0:one two three four five six seven eight nine ten eleven twelve thirteen fourteen", ""}},
        JoinCase{"cyrillicHyphenBeforeASmallLetter",
                 "Длинная строка текста, которая кончается на что-\nто, и следующая строка того же абзаца\n",
                 {"0:\\u1044\\u1083\\u1080\\u1085\\u1085\\u1072\\u1103 \\u1089\\u1090\\u1088\\u1086\\u1082\\u1072 "
                  "\\u1090\\u1077\\u1082\\u1089\\u1090\\u1072, \\u1082\\u1086\\u1090\\u1086\\u1088\\u1072\\u1103 "
                  "\\u1082\\u1086\\u1085\\u1095\\u1072\\u1077\\u1090\\u1089\\u1103 \\u1085\\u1072 "
                  "\\u1095\\u1090\\u1086-\\u1090\\u1086, \\u1080 \\u1089\\u1083\\u1077\\u1076\\u1091\\u1102\\u1097"
                  "\\u1072\\u1103 \\u1089\\u1090\\u1088\\u1086\\u1082\\u1072 \\u1090\\u1086\\u1075\\u1086 "
                  "\\u1078\\u1077 \\u1072\\u1073\\u1079\\u1072\\u1094\\u1072",
                  ""}}),
    [](const ::testing::TestParamInfo<JoinCase>& param) { return std::string(param.param.name); });

// Every line of a text carrying the same indent, as manual pages and guides do.
std::string withMargin(const std::string& margin, const std::string& text) {
    std::string out;
    std::size_t from = 0;
    while (from < text.size()) {
        const std::size_t end = text.find('\n', from);
        const std::string line = text.substr(from, end - from);
        out += (line.empty() ? "" : margin) + line + "\n";
        from = end + 1;
    }
    return out;
}

INSTANTIATE_TEST_SUITE_P(
    Margins, Join,
    ::testing::Values(
        JoinCase{"theMarginIsNoParagraphStart", withMargin("   ", kBody), {kJoinedBody}},
        JoinCase{"aDeepMarginToo", withMargin("       ", kBody), {kJoinedBody}},
        JoinCase{"aTabMargin", withMargin("\t", kBody), {kJoinedBody}},
        JoinCase{
            "blankLinesStillEndParagraphs", withMargin("   ", kBody + "\n" + kBody), {kJoinedBody, "", kJoinedBody}},
        JoinCase{"aDeeperIndentStillStartsAParagraph",
                 withMargin("   ", kBody + "  " + kBody),
                 {kJoinedBody, "0:  " + kJoinedBody.substr(2)}},
        JoinCase{"aLineWithLessIndentStartsAParagraph",
                 withMargin("   ", kBody) + "A HEADING THAT IS LONG ENOUGH NOT TO END IT\n" + withMargin("   ", kBody),
                 {kJoinedBody, "0:A HEADING THAT IS LONG ENOUGH NOT TO END IT " + kJoinedBody.substr(2)}},
        JoinCase{"aShortLineStillEndsItsParagraph",
                 withMargin("   ", kBody + "the end.\n" + kBody),
                 {kJoinedBody + " the end.", kJoinedBody}},
        JoinCase{"aHyphenJoinsAcrossTheMargin",
                 withMargin("       ",
                            kBody + "a word that comes to its end with well-\nknown letters at the end of the line\n"),
                 {kJoinedBody + " a word that comes to its end with well-known letters at the end of the line"}},
        JoinCase{"trailingSpacesBeforeTheMarginAddNoSecondSpace",
                 withMargin("   ", "one two three four five six seven eight  \n" + kBody.substr(40)),
                 {"0:one two three four five six seven eight  nine ten eleven twelve thirteen fourteen fifteen "
                  "sixteen seventeen eighteen nine twenty one twenty two twenty three four"}},
        JoinCase{"aLineOfTheMarginAloneIsBlank",
                 withMargin("   ", kBody) + "   \n" + withMargin("   ", kBody),
                 {kJoinedBody, "", kJoinedBody}},
        JoinCase{"windowsLineEndsWithAMargin",
                 "   one two three four five six seven eight\r\n   nine ten eleven twelve thirteen fourteen\r\n",
                 {"0:one two three four five six seven eight nine ten eleven twelve thirteen fourteen", ""}}),
    [](const ::testing::TestParamInfo<JoinCase>& param) { return std::string(param.param.name); });

// Texts that are not all prose: what joins, and what keeps its lines.
INSTANTIATE_TEST_SUITE_P(
    Mixed, Join,
    ::testing::Values(
        JoinCase{"aFormattersHyphenJoinsWithoutASpace",
                 kBody + "a word that comes to its end with well\u2010\nknown letters at the end of the line\n",
                 {kJoinedBody + " a word that comes to its end with well\\u8208known letters at the end of the line"}},
        JoinCase{"aListItemsNextLinesGoOnAtItsText",
                 "- one two three four five six seven eight\n  nine ten eleven twelve thirteen fourteen\n"
                 "- fifteen sixteen seventeen eighteen nine\n  twenty one twenty two twenty three four\n",
                 {"0:- one two three four five six seven eight nine ten eleven twelve thirteen fourteen",
                  "0:- fifteen sixteen seventeen eighteen nine twenty one twenty two twenty three four"}},
        JoinCase{"anIndentedNumberedList",
                 "   1. one two three four five six seven eight\n      nine ten eleven twelve thirteen fourteen\n"
                 "   2) fifteen sixteen seventeen eighteen nine\n      twenty one twenty two twenty three four\n"
                 "      and a last line that is long like these\n",
                 {"0:   1. one two three four five six seven eight nine ten eleven twelve thirteen fourteen",
                  "0:   2) fifteen sixteen seventeen eighteen nine twenty one twenty two twenty three four and a "
                  "last line that is long like these"}},
        JoinCase{"letteredItemsWhoseLinesShareTheirIndent",
                 kBody +
                     "\n    a) one two three four five six seven eight\n    nine ten eleven twelve thirteen fourteen\n"
                     "\n    b) fifteen sixteen seventeen eighteen nine\n    twenty one twenty two twenty three four\n",
                 {kJoinedBody, "",
                  "0:    a) one two three four five six seven eight nine ten eleven twelve thirteen fourteen", "",
                  "0:    b) fifteen sixteen seventeen eighteen nine twenty one twenty two twenty three four"}},
        JoinCase{
            "anItemAfterALongLineStartsAParagraph",
            kBody + "* a list item that is as long as the text\n+ and one more list item that is as long\n",
            {kJoinedBody, "0:* a list item that is as long as the text", "0:+ and one more list item that is as long"}},
        JoinCase{"aDashOrANumberThatIsNoItemJoins",
                 kBody.substr(0, 81) + "-1 and -- are no list item marks, nor is\n2007 a year, nor 3.5 a number here\n",
                 {"0:one two three four five six seven eight nine ten eleven twelve thirteen fourteen -1 and -- "
                  "are no list item marks, nor is 2007 a year, nor 3.5 a number here"}},
        JoinCase{"aManualPagesIndentedBlocksJoin",
                 "NAME\n" + withMargin("       ", kBody + "\n" + kBody) +
                     "\n"
                     "OPTIONS\n"
                     "       -v, --verbose\n"
                     "              fifteen sixteen seventeen eighteen nine\n"
                     "              twenty one twenty two twenty three four\n"
                     "              and a last line that is long like these\n"
                     "\n"
                     "              a second paragraph of the option's words\n"
                     "              and its last line that is long as these\n",
                 {"0:NAME", kJoinedBody, "", kJoinedBody, "", "0:OPTIONS", "0:-v, --verbose",
                  "0:       fifteen sixteen seventeen eighteen nine twenty one twenty two twenty three four and a "
                  "last line that is long like these",
                  "", "0:       a second paragraph of the option's words and its last line that is long as these"}},
        JoinCase{"anOptionWithItsTextOnItsLineGoesOnAtTheText",
                 kBody +
                     "\n-c    one two three four five six seven eight\n      nine ten eleven twelve thirteen fourteen\n"
                     "\nfive  words that are no option at all here\none two three four five six seven eight\n",
                 {kJoinedBody, "",
                  "0:-c    one two three four five six seven eight nine ten eleven twelve thirteen fourteen", "",
                  "0:five  words that are no option at all here one two three four five six seven eight"}},
        JoinCase{
            "optionsOneAfterAnotherEachStartAParagraph",
            withMargin("       ", kBody + "\n" + kBody) + "\n"
                                                          "       -v, --verbose\n"
                                                          "              fifteen sixteen seventeen eighteen nine\n"
                                                          "              twenty one twenty two twenty three four\n"
                                                          "       --quiet\n"
                                                          "              and a last line that is long like these\n"
                                                          "              a second line of the option's words here\n"
                                                          "       -c     one two three four five six seven eight\n"
                                                          "              nine ten eleven twelve thirteen fourteen\n"
                                                          "       -x     fifteen sixteen seventeen eighteen nine\n",
            {kJoinedBody, "", kJoinedBody, "", "0:-v, --verbose",
             "0:       fifteen sixteen seventeen eighteen nine twenty one twenty two twenty three four", "0:--quiet",
             "0:       and a last line that is long like these a second line of the option's words here",
             "0:-c     one two three four five six seven eight nine ten eleven twelve thirteen fourteen",
             "0:-x     fifteen sixteen seventeen eighteen nine"}},
        JoinCase{"firstLinesIndentedAreNoBlocks",
                 // The paragraph of one long line stays apart from the next.
                 "    one two three four five six seven eight\n" + kBody.substr(40) +
                     "    one two three four five six seven eight\n    one two three four five six seven eight\n" +
                     kBody.substr(40),
                 {"0:    " + kJoinedBody.substr(2), "0:    one two three four five six seven eight",
                  "0:    " + kJoinedBody.substr(2)}},
        JoinCase{"anIndentedCodeBlockKeepsItsLines",
                 kBody + "\n    int main() {\n        return 0;\n    }\n\n" + kBody,
                 {kJoinedBody, "", "0:    int main() {", "0:        return 0;", "0:    }", "", kJoinedBody}},
        JoinCase{"longCodeLinesAfterABlankLineKeepTheirsInProse",
                 kBody + "\n    for (int i = 0; i < n; ++i) total += i;\n    std::cout << total << '\\n';\n\n" + kBody,
                 {kJoinedBody, "", "0:    for (int i = 0; i < n; ++i) total += i;",
                  "0:    std::cout << total << '\\n';", "", kJoinedBody}},
        JoinCase{"aTableWithRulesKeepsItsRows",
                 kBody +
                     "\n+-------------------+------------------+\n| one two three     | four five six    |\n"
                     "| seven eight nine  | ten eleven twelve|\n+-------------------+------------------+\n\n" +
                     kBody,
                 {kJoinedBody, "", "0:+-------------------+------------------+",
                  "0:| one two three     | four five six    |", "0:| seven eight nine  | ten eleven twelve|",
                  "0:+-------------------+------------------+", "", kJoinedBody}}),
    [](const ::testing::TestParamInfo<JoinCase>& param) { return std::string(param.param.name); });

TEST(Reflow, TheMarginIsTheIndentMostLinesHave) {
    auto rulesOf = [](const std::string& text) {
        TempDir dir;
        auto doc = openBytes(dir, text);
        return doc ? reflowRulesFor(*doc) : ReflowRules{};
    };
    EXPECT_EQ(rulesOf(kBody).margin, 0);
    EXPECT_EQ(rulesOf(withMargin("   ", kBody)).margin, 3);
    const ReflowRules seven = rulesOf(withMargin("       ", kBody + "\n" + kBody));
    EXPECT_EQ(seven.margin, 7);
    EXPECT_EQ(seven.usualLength, 47);  // the margin counts in the lines' length
    // Three lines of eight with an indent of 4, the others with none.
    EXPECT_EQ(rulesOf(kBody + "    " + kBody.substr(0, 80) + "    " + kBody.substr(80)).margin, 0);
    // Half of them with one indent and half with another: the shallower.
    EXPECT_EQ(rulesOf(withMargin("  ", kBody) + withMargin("    ", kBody)).margin, 2);
    // None deeper than kReflowDeepestMargin.
    EXPECT_EQ(rulesOf(withMargin(std::string(20, ' '), kBody)).margin, 0);
}

TEST(Reflow, ATextWhoseLinesWouldNotJoinCountsAsNotHardWrapped) {
    // Lines of one length, but each a paragraph of its own: nothing to join.
    // The indented ones have no margin (no indent is had by half of them).
    auto rulesOf = [](const std::string& text) {
        TempDir dir;
        auto doc = openBytes(dir, text);
        return doc ? reflowRulesFor(*doc) : ReflowRules{};
    };
    std::string apart, indented, shortLines;
    for (int i = 0; i < 40; ++i) {
        apart += kBody.substr(0, 39) + "\n\n";
        indented += std::string(static_cast<std::size_t>(2 + 2 * (i % 3)), ' ') + kBody.substr(0, 39) + "\n";
    }
    EXPECT_FALSE(reflowJoinsLines(rulesOf(apart)));
    EXPECT_FALSE(reflowJoinsLines(rulesOf(indented)));
    EXPECT_FALSE(reflowJoinsLines(rulesOf("one line\n")));
    EXPECT_FALSE(reflowJoinsLines(rulesOf("")));
    // With one break that joins, it is hard-wrapped.
    EXPECT_TRUE(reflowJoinsLines(rulesOf(apart + kBody.substr(0, 80))));
    EXPECT_EQ(reflowed(apart).size(), 81u);
}

TEST(Reflow, ATextThatIsNotHardWrappedKeepsItsLines) {
    // Paragraphs of one line each, of lengths far apart: nothing looks like a wrap width.
    std::string text;
    for (int n : {300, 20, 900, 150, 60, 1200, 450, 90, 30, 700})
        text += std::string(static_cast<std::size_t>(n), 'x') + "\n";
    TempDir dir;
    auto doc = openBytes(dir, text);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(reflowRulesFor(*doc).usualLength, 0);
    EXPECT_EQ(reflowed(text).size(), 11u);
}

TEST(Reflow, TheUsualLengthIsToldFromTheTextsStartOnly) {
    // The sample's lines are 40 characters; later ones of 10 would make it 10.
    std::string text;
    for (int i = 0; i < kReflowSampleLines; ++i) text += std::string(39, 'a') + "b\n";
    for (int i = 0; i < 20000; ++i) text += "ccccccccc\n";
    TempDir dir;
    auto doc = openBytes(dir, text);
    ASSERT_NE(doc, nullptr);
    const ReflowRules rules = reflowRulesFor(*doc);
    EXPECT_EQ(rules.usualLength, 40);
    EXPECT_EQ(rules.shortBelow, 30);
}

// The paragraphs the lines show: a line ends its paragraph before an empty
// line or one that starts with an indent; a line ending in "-" runs on into
// the next without a space.
std::vector<std::vector<std::string>> paragraphsOf(const std::vector<VisualLine>& lines) {
    std::vector<std::vector<std::string>> paragraphs;
    std::u16string text;
    auto flush = [&] {
        std::string utf8;
        for (char16_t u : text) {
            if (u < 0x80) {
                utf8 += static_cast<char>(u);
            } else {
                utf8 += static_cast<char>(0xC0 | (u >> 6));
                utf8 += static_cast<char>(0x80 | (u & 0x3F));
            }
        }
        std::istringstream in(utf8);
        std::vector<std::string> words;
        for (std::string w; in >> w;) words.push_back(w);
        if (!words.empty()) paragraphs.push_back(words);
        text.clear();
    };
    for (const VisualLine& line : lines) {
        std::u16string shown;
        for (const Run& run : line.runs) shown += run.text;
        if (shown.empty() || shown.front() == u' ' || (!line.runs.empty() && line.runs.front().x > 0)) flush();
        if (!text.empty() && text.back() != u'-' && text.back() != u' ') text += u' ';
        text += shown;
    }
    flush();
    return paragraphs;
}

// Without a margin, and with every line indented as manual pages and guides are.
class Book : public ::testing::TestWithParam<std::string> {};

INSTANTIATE_TEST_SUITE_P(Margins, Book, ::testing::Values("", "   ", "       ", "\t"),
                         [](const ::testing::TestParamInfo<std::string>& param) {
                             return param.param.empty()   ? std::string("none")
                                    : param.param == "\t" ? std::string("tab")
                                                          : std::to_string(param.param.size()) + "spaces";
                         });

TEST_P(Book, AHardWrappedBookKeepsItsWordsInOrderInItsParagraphs) {
    for (unsigned seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
        const auto book = testing_support::hardWrapped(seed, 60, 30, GetParam());
        TempDir dir;
        auto doc = openBytes(dir, book.text);
        ASSERT_NE(doc, nullptr);
        const ReflowRules rules = reflowRulesFor(*doc);
        // 60 for most: nine in ten of the lines come that close to the width.
        EXPECT_GE(rules.usualLength, 58) << seed;
        EXPECT_LE(rules.usualLength, 60) << seed;
        EXPECT_EQ(rules.margin, static_cast<int>(GetParam().size())) << seed;
        EXPECT_FALSE(rules.indentedBlocks) << seed;  // its indented first lines are no blocks
        FixedWidths widths;
        // 45 characters a line: the paragraphs wrap anew at another width.
        const TextLayout layout(*doc, widths, 45 * 7, 28, LayoutRules{&rules, nullptr});
        const auto lines = layoutAll(layout);
        EXPECT_EQ(paragraphsOf(lines), book.paragraphs) << seed;
        // Wider than any paragraph: a line for each, so a break kept where
        // none should be shows as a paragraph too many.
        const TextLayout wide(*doc, widths, 1 << 30, 28, LayoutRules{&rules, nullptr});
        std::vector<std::vector<std::string>> oneLineEach;
        for (const VisualLine& line : layoutAll(wide)) {
            const auto words = paragraphsOf({line});
            if (!words.empty()) oneLineEach.push_back(words.front());
        }
        EXPECT_EQ(oneLineEach, book.paragraphs) << seed;
        // No line is laid out wider than the window, and none is left ragged
        // by a source line break: each but a paragraph's last is filled to
        // within a word of the width.
        std::size_t filled = 0;
        for (const VisualLine& line : lines) {
            std::size_t chars = 0;
            for (const notepad::Run& run : line.runs) chars += run.text.size();
            if (chars >= 30) ++filled;
        }
        EXPECT_GT(filled * 10, lines.size() * 7) << seed;
    }
}

TEST_P(Book, APartOfTheFileJoinsItsLinesAsTheWholeDoes) {
    const auto book = testing_support::hardWrapped(7, 60, 30, GetParam());
    TempDir dir;
    const auto path = dir.write("book.txt", book.text);
    auto whole = Document::open(path);
    ASSERT_TRUE(whole) << whole.error();
    const ReflowRules rules = reflowRulesFor(*whole);
    FixedWidths widths;
    const TextLayout layout(*whole, widths, 45 * 7, 28, LayoutRules{&rules, nullptr});
    const auto lines = layoutAll(layout);
    // Parts that start at every tenth visual line, in mid-paragraph mostly.
    for (std::size_t first = 10; first < lines.size(); first += 10) {
        auto part = Document::open(path, lines[first].begin);
        ASSERT_TRUE(part) << part.error();
        const ReflowRules partRules = reflowRulesFor(*part);
        EXPECT_EQ(partRules.usualLength, rules.usualLength);
        const TextLayout partLayout(*part, widths, 45 * 7, 28, LayoutRules{&partRules, nullptr});
        const auto partLines = layoutAll(partLayout);
        ASSERT_EQ(partLines.size(), lines.size() - first) << first;
        for (std::size_t i = 0; i < partLines.size(); ++i)
            ASSERT_EQ(describe(partLines[i]), describe(lines[first + i])) << first << " + " << i;
    }
}

std::string utf8(const std::u32string& text) {
    std::string out;
    for (const char32_t c : text) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::vector<std::string> wordsOf(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

// The stream the layout reads with reflow on, from the document's start.
std::string reflowedStream(const Document& doc, const ReflowRules& rules) {
    ReflowReader reader(doc, 0, &rules);
    std::u32string text;
    DecodedChar ch{};
    while (reader.next(ch)) text += ch.codePoint;
    return utf8(text);
}

TEST_P(Book, ItsReflowedStreamHasTheSourcesWordsInOrderAParagraphALine) {
    // A few thousand words in 40 paragraphs, wrapped at 70 columns.
    for (unsigned seed : {11u, 12u, 13u}) {
        const auto book = testing_support::hardWrapped(seed, 70, 40, GetParam());
        TempDir dir;
        auto doc = openBytes(dir, book.text);
        ASSERT_NE(doc, nullptr);
        const ReflowRules rules = reflowRulesFor(*doc);
        ASSERT_TRUE(reflowJoinsLines(rules));
        const std::string stream = reflowedStream(*doc, rules);
        // The source's words, a word cut after its hyphen at a line's end
        // being one word.
        std::vector<std::string> words;
        for (const auto& paragraph : book.paragraphs) words.insert(words.end(), paragraph.begin(), paragraph.end());
        ASSERT_GT(words.size(), 1500u);
        EXPECT_EQ(wordsOf(stream), words) << seed;
        // Each paragraph is one line, led by the indent beyond the margin
        // that marks it, if any; between them only the blank lines.
        std::vector<std::vector<std::string>> paragraphs;
        std::size_t from = 0;
        while (from < stream.size()) {
            const std::size_t end = stream.find('\n', from);
            const std::string line = stream.substr(from, end - from);
            from = end == std::string::npos ? stream.size() : end + 1;
            if (line.empty()) continue;
            EXPECT_TRUE(line[0] != ' ' || line.rfind("    ", 0) == 0) << line;
            EXPECT_NE(line[0], '\t') << line;
            EXPECT_NE(line[line.find_first_not_of(' ')], ' ') << line;
            paragraphs.push_back(wordsOf(line));
        }
        EXPECT_EQ(paragraphs, book.paragraphs) << seed;
    }
}

TEST_P(Book, ReflowMakesAFifthFewerLines) {
    // Lines of 70 columns on a window 45 characters wide.
    const auto book = testing_support::hardWrapped(3, 70, 40, GetParam());
    TempDir dir;
    auto doc = openBytes(dir, book.text);
    ASSERT_NE(doc, nullptr);
    const ReflowRules rules = reflowRulesFor(*doc);
    FixedWidths widths;
    const auto asWritten = layoutAll(TextLayout(*doc, widths, 45 * 7, 28)).size();
    const auto joined = layoutAll(TextLayout(*doc, widths, 45 * 7, 28, LayoutRules{&rules, nullptr})).size();
    EXPECT_LE(joined * 5, asWritten * 4) << joined << " of " << asWritten;
}

TEST_P(Book, AnyVisualLineLaidOutAloneIsAsInTheWhole) {
    // Each line laid out from its own start, as a scroll to it does, is the
    // line the layout from the document's start made there.
    const auto book = testing_support::hardWrapped(9, 60, 12, GetParam());
    TempDir dir;
    auto doc = openBytes(dir, book.text);
    ASSERT_NE(doc, nullptr);
    const ReflowRules rules = reflowRulesFor(*doc);
    FixedWidths widths;
    for (const int chars : {8, 23, 45}) {
        const TextLayout layout(*doc, widths, chars * 7, 28, LayoutRules{&rules, nullptr});
        const auto lines = layoutAll(layout);
        for (const VisualLine& line : lines) {
            const VisualLine alone = layout.lineAt(line.begin);
            ASSERT_EQ(describe(alone), describe(line)) << chars << " at " << line.begin;
            ASSERT_EQ(alone.end, line.end) << chars << " at " << line.begin;
        }
    }
}

// A manual page's shape: headings at the left, paragraphs with a margin of
// seven, option names on lines of their own with their descriptions seven
// deeper, each hard-wrapped at 72 columns.
testing_support::HardWrappedText manualPage(unsigned seed) {
    testing_support::HardWrappedText page;
    const std::string margin(7, ' '), deeper(14, ' ');
    auto add = [&](const testing_support::HardWrappedText& part) {
        page.text += part.text + "\n";
        page.paragraphs.push_back(part.paragraphs.front());
    };
    for (int section = 0; section < 3; ++section) {
        page.text += "SECTION" + std::to_string(section) + "\n";
        page.paragraphs.push_back({"SECTION" + std::to_string(section)});
        for (unsigned k = 0; k < 3; ++k)
            add(testing_support::hardWrapped(seed * 100 + section * 10 + k, 72, 1, margin));
        for (unsigned k = 0; k < 2; ++k) {
            const std::string name = "--option" + std::to_string(section * 10 + static_cast<int>(k));
            page.text += margin + "-o, " + name + "\n";
            page.paragraphs.push_back({"-o,", name});
            add(testing_support::hardWrapped(seed * 100 + section * 10 + 5 + k, 72, 1, deeper));
        }
    }
    // A description line longer than reflow looks back over: the line after
    // it is a paragraph of its own, however the layout comes to it.
    std::string longLine = deeper, next = deeper + "and this line";
    std::vector<std::string> words;
    for (int w = 0; w < 80; ++w) words.push_back("word" + std::to_string(w));
    for (const std::string& w : words) longLine += w + " ";
    page.text += longLine + "\n" + next + "\n";
    page.paragraphs.push_back(words);
    page.paragraphs.push_back({"and", "this", "line"});
    return page;
}

TEST(Reflow, AManualPageKeepsItsWordsInOrderAParagraphALine) {
    for (unsigned seed : {1u, 2u, 3u}) {
        const auto page = manualPage(seed);
        TempDir dir;
        auto doc = openBytes(dir, page.text);
        ASSERT_NE(doc, nullptr);
        const ReflowRules rules = reflowRulesFor(*doc);
        ASSERT_EQ(rules.margin, 7) << seed;
        ASSERT_TRUE(rules.indentedBlocks) << seed;
        const std::string stream = reflowedStream(*doc, rules);
        std::vector<std::vector<std::string>> paragraphs;
        std::istringstream in(stream);
        for (std::string line; std::getline(in, line);)
            if (!line.empty()) paragraphs.push_back(wordsOf(line));
        EXPECT_EQ(paragraphs, page.paragraphs) << seed;

        FixedWidths widths;
        const auto asWritten = layoutAll(TextLayout(*doc, widths, 45 * 7, 28)).size();
        for (const int chars : {8, 23, 45}) {
            const TextLayout layout(*doc, widths, chars * 7, 28, LayoutRules{&rules, nullptr});
            const auto lines = layoutAll(layout);
            if (chars == 45) {
                EXPECT_LE(lines.size() * 5, asWritten * 4) << lines.size() << " of " << asWritten;
            }
            for (const VisualLine& line : lines) {
                const VisualLine alone = layout.lineAt(line.begin);
                ASSERT_EQ(describe(alone), describe(line)) << seed << ", " << chars << " at " << line.begin;
                ASSERT_EQ(alone.end, line.end) << seed << ", " << chars << " at " << line.begin;
            }
        }
    }
}

TEST(Reflow, ALineInTheMiddleOfALongParagraphIsLaidOutAlone) {
    // One paragraph of 20000 hard-wrapped lines: a line that starts in the
    // middle of a source line is laid out from there, joined as the
    // paragraph joins, and measures only its own characters.
    std::string text;
    for (int i = 0; i < 20000; ++i) text += "abcdefghij klmnopqrst uvwxyzabcd efghijklmn\n";
    TempDir dir;
    auto doc = openBytes(dir, text);
    ASSERT_NE(doc, nullptr);
    const ReflowRules rules = reflowRulesFor(*doc);
    ASSERT_EQ(rules.usualLength, 43);
    FixedWidths widths;
    const TextLayout layout(*doc, widths, 100, 20, LayoutRules{&rules, nullptr});
    // "abcdefghij " is 73 px: every word starts a visual line.
    const std::uint64_t last = 10000 * 44 + 33;  // "efghijklmn" that ends line 10001
    const VisualLine line = layout.lineAt(last);
    EXPECT_EQ(describe(line), "0:efghijklmn ");  // its line break joins as a space
    EXPECT_EQ(line.end, 10001u * 44);            // and the next line starts at the next source line
    EXPECT_LT(widths.calls, 25);
}

TEST(Reflow, ALineInTheMiddleOfALongIndentedParagraphIsLaidOutAlone) {
    // As above, every line with a margin of seven spaces.
    std::string text;
    for (int i = 0; i < 20000; ++i) text += "       abcdefghij klmnopqrst uvwxyzabcd efghijklmn\n";
    TempDir dir;
    auto doc = openBytes(dir, text);
    ASSERT_NE(doc, nullptr);
    const ReflowRules rules = reflowRulesFor(*doc);
    ASSERT_EQ(rules.usualLength, 50);
    ASSERT_EQ(rules.margin, 7);
    FixedWidths widths;
    const TextLayout layout(*doc, widths, 100, 20, LayoutRules{&rules, nullptr});
    const std::uint64_t last = 10000 * 51 + 40;  // "efghijklmn" that ends line 10001
    const VisualLine line = layout.lineAt(last);
    EXPECT_EQ(describe(line), "0:efghijklmn ");  // its line break and the next margin join as a space
    EXPECT_EQ(line.end, 10001u * 51 + 7);        // and the next line starts past the margin
    EXPECT_EQ(describe(layout.lineAt(line.end)), "0:abcdefghij ");
    EXPECT_LT(widths.calls, 40);
}

}  // namespace
}  // namespace notepad
