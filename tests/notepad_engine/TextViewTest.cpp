#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <tuple>

#include "platform/notepad/engine/TextView.h"
#include "tests/notepad_engine/EngineTestSupport.h"

namespace notepad {
namespace {

using testing::describe;
using testing::FixedWidths;
using testing::layoutAll;
using testing::openBytes;
using testing::TempDir;

constexpr int kWrap = 100;
constexpr int kTab = 28;

// A document of short unwrapped lines "line 0" .. "line n-1", each ended by
// a line break; n = 0 gives an empty document.
std::string numberedLines(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += "line " + std::to_string(i) + "\n";
    return text;
}

// Prose with wrapping, empty lines, tabs, long words and mixed line ends.
std::string mixedText() {
    // "incomprehensibilities" is 21 letters, or 147 px, so it has to break inside the word at a
    // width of 100. The Cyrillic words make byte offsets differ from character counts.
    static const char* const kWords[] = {
        "a", "word", "съешь", "ещё", "of", "paging", "text-wrap", "\t", "x", "incomprehensibilities", "мягких", "the"};
    std::string text;
    unsigned seed = 12345;
    // A fixed seed and a generator written out here give the same text on every run. The low 16
    // bits are dropped because they repeat after short periods in a generator of this kind.
    auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 16; };
    for (int line = 0; line < 120; ++line) {
        // From 0 to 24 words; 0 leaves an empty line.
        const unsigned words = next() % 25;
        for (unsigned w = 0; w < words; ++w) {
            if (w > 0) text += ' ';
            text += kWords[next() % std::size(kWords)];
        }
        text += line % 7 == 3 ? "\r\n" : "\n";
    }
    // No break follows, so this text ends in a line with characters, unlike numberedLines(), which
    // ends in an empty one.
    text += "the end";
    return text;
}

// Upper bound of advance() calls for laying out `lines` lines: at most one
// call per character that fits in the line (space is the narrowest at 3 px)
// plus the one that did not fit.
long callsFor(std::size_t lines) { return static_cast<long>(lines) * (kWrap / 3 + 2); }

struct PagingCase {
    // Becomes part of the test's name, so it has to be unique and hold only letters, digits and
    // underscores.
    std::string name;
    std::string text;
    int linesPerPage;
};

void PrintTo(const PagingCase& c, std::ostream* os) { *os << c.name; }

class Paging : public ::testing::TestWithParam<PagingCase> {};

TEST_P(Paging, PagesCoverEveryLineOnceInOrder) {
    const PagingCase& c = GetParam();
    TempDir dir;
    auto doc = openBytes(dir, c.text);
    ASSERT_NE(doc, nullptr);
    FixedWidths widths;
    TextLayout layout(*doc, widths, kWrap, kTab);
    const std::vector<VisualLine> all = layoutAll(layout);
    const std::size_t n = all.size();
    const std::size_t lpp = static_cast<std::size_t>(c.linesPerPage);
    ASSERT_GE(n, 1u);

    widths.calls = 0;
    TextView view(layout, c.linesPerPage);
    EXPECT_LE(widths.calls, callsFor(lpp + 1));

    std::vector<std::size_t> starts;
    std::vector<double> progress;
    for (int guard = 0; guard < 10000; ++guard) {
        const auto& visible = view.visibleLines();
        ASSERT_FALSE(visible.empty());
        const auto found =
            std::find_if(all.begin(), all.end(), [&](const VisualLine& l) { return l.begin == visible.front().begin; });
        ASSERT_NE(found, all.end());
        const auto start = static_cast<std::size_t>(found - all.begin());
        EXPECT_EQ(view.topOffset(), all[start].begin);
        EXPECT_EQ(view.firstVisibleLine(), start);
        ASSERT_EQ(visible.size(), std::min(lpp + 1, n - start));
        for (std::size_t i = 0; i < visible.size(); ++i) {
            EXPECT_EQ(visible[i].begin, all[start + i].begin);
            EXPECT_EQ(visible[i].end, all[start + i].end);
            EXPECT_EQ(describe(visible[i]), describe(all[start + i]));
        }
        starts.push_back(start);
        progress.push_back(view.progress());

        widths.calls = 0;
        const bool moved = view.pageDown();
        EXPECT_LE(widths.calls, callsFor(lpp)) << "a page down lays out only the next page";
        if (!moved) {
            EXPECT_EQ(view.topOffset(), all[start].begin);
            break;
        }
    }

    // The lines of the text: all but the empty one after a final line break
    // (an empty document keeps its one line).
    const bool trailingEmpty = n > 1 && all.back().begin == doc->size();
    const std::size_t textLines = trailingEmpty ? n - 1 : n;
    // Each page starts a whole page further on, the last one too: it shows
    // the rest of the text and repeats nothing.
    std::vector<std::size_t> expected{0};
    while (expected.back() + lpp < textLines) expected.push_back(expected.back() + lpp);
    EXPECT_EQ(starts, expected);

    // Concatenated, the fully shown lines of the pages are every line of the
    // text once, in order, with no overlap; the empty line after the final
    // break shows when the last page has room for it.
    std::vector<std::size_t> covered;
    for (std::size_t s : starts)
        for (std::size_t i = s; i < std::min(s + lpp, n); ++i) {
            EXPECT_TRUE(covered.empty() || i > covered.back()) << "line " << i << " is shown twice";
            covered.push_back(i);
        }
    ASSERT_GE(covered.size(), textLines);
    ASSERT_LE(covered.size(), n);
    for (std::size_t i = 0; i < covered.size(); ++i) EXPECT_EQ(covered[i], i);

    // Progress: the bytes of the text up to the end of each page's last
    // fully shown line.
    const double textBytes = static_cast<double>(doc->size() - doc->textBegin());
    for (std::size_t p = 0; p < starts.size(); ++p) {
        const std::uint64_t shownEnd = std::min(all[std::min(starts[p] + lpp, n) - 1].end, doc->size());
        const double expectedProgress =
            textBytes == 0 ? 1.0 : static_cast<double>(shownEnd - doc->textBegin()) / textBytes;
        EXPECT_DOUBLE_EQ(progress[p], expectedProgress) << "page " << p;
    }
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_DOUBLE_EQ(progress.back(), 1.0);

    EXPECT_FALSE(view.pageDown()) << "a page down at the end does not move";
    EXPECT_EQ(view.topOffset(), all[starts.back()].begin);
}

std::vector<PagingCase> pagingCases() {
    std::vector<PagingCase> cases;
    for (int lpp : {1, 3, 7}) {
        const std::string suffix = "_" + std::to_string(lpp) + "PerPage";
        // numberedLines(k) has k + 1 visual lines (the last one empty).
        const std::set<int> counts{0, 1, lpp - 1, lpp, lpp + 1, 2 * lpp, 2 * lpp + 1, 40};
        // The set drops counts that coincide, which would give two tests one name: 1 line per page
        // leaves 0, 1, 2, 3 and 40.
        for (int lines : counts) {
            cases.push_back({std::to_string(lines) + "Lines" + suffix, numberedLines(lines), lpp});
        }
        cases.push_back({"mixed" + suffix, mixedText(), lpp});
    }
    // The three-byte mark makes the text start at offset 3, so a view that took 0 as the start
    // would fail here.
    cases.push_back({"mixedWithMark_5PerPage", "\xEF\xBB\xBF" + mixedText(), 5});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Documents, Paging, ::testing::ValuesIn(pagingCases()),
                         [](const ::testing::TestParamInfo<PagingCase>& param) { return param.param.name; });

// Members are destroyed in reverse order, so the layout goes before the document, the widths and
// the directory it was built on.
class View : public ::testing::Test {
protected:
    TextLayout& layoutOf(const std::string& text) {
        doc = openBytes(dir, text);
        // ASSERT_NE cannot be used here, since it returns without a value and this method returns
        // a reference.
        EXPECT_NE(doc, nullptr);
        layout = std::make_unique<TextLayout>(*doc, widths, kWrap, kTab);
        return *layout;
    }
    TempDir dir;
    FixedWidths widths;
    std::unique_ptr<Document> doc;
    std::unique_ptr<TextLayout> layout;
};

TEST_F(View, EmptyDocumentShowsOneEmptyLine) {
    TextView view(layoutOf(""), 5);
    ASSERT_EQ(view.visibleLines().size(), 1u);
    EXPECT_TRUE(view.visibleLines()[0].runs.empty());
    EXPECT_FALSE(view.pageDown());
    EXPECT_FALSE(view.lineDown());
    EXPECT_DOUBLE_EQ(view.progress(), 1.0);
}

TEST_F(View, OneLineDocument) {
    TextView view(layoutOf("Hello"), 5);
    ASSERT_EQ(view.visibleLines().size(), 1u);
    EXPECT_EQ(describe(view.visibleLines()[0]), "0:Hello");
    EXPECT_FALSE(view.pageDown());
    EXPECT_DOUBLE_EQ(view.progress(), 1.0);
}

TEST_F(View, HoldsThePagePlusOnePartlyShownLine) {
    TextView view(layoutOf(numberedLines(10)), 3);
    ASSERT_EQ(view.visibleLines().size(), 4u);
    EXPECT_EQ(describe(view.visibleLines()[3]), "0:line 3");
}

TEST_F(View, TheLastPageIsTheRestOfTheTextAndRepeatsNoLine) {
    TextView view(layoutOf("a\nb\nc\nd\ne"), 3);
    ASSERT_TRUE(view.pageDown());
    std::vector<std::string> shown;
    for (const VisualLine& l : view.visibleLines()) shown.push_back(describe(l));
    EXPECT_EQ(shown, (std::vector<std::string>{"0:d", "0:e"}));
    EXPECT_EQ(view.firstVisibleLine(), 3u);
    EXPECT_FALSE(view.pageDown());
    EXPECT_EQ(view.firstVisibleLine(), 3u);
}

TEST_F(View, TheEmptyLineAfterTheFinalLineBreakStartsNoPage) {
    // Six lines of text and the empty one after them, three a page: two pages.
    TextView view(layoutOf("a\nb\nc\nd\ne\nf\n"), 3);
    ASSERT_TRUE(view.pageDown());
    EXPECT_EQ(view.firstVisibleLine(), 3u);
    EXPECT_EQ(view.visibleLines().size(), 4u);
    EXPECT_TRUE(view.visibleLines().back().runs.empty());
    EXPECT_FALSE(view.pageDown()) << "a page of nothing but paper";
    // With room for it, the empty line shows below the last line of text.
    TextView roomy(layoutOf("a\nb\nc\nd\n"), 3);
    ASSERT_TRUE(roomy.pageDown());
    EXPECT_EQ(roomy.visibleLines().size(), 2u);
    EXPECT_FALSE(roomy.pageDown());
}

TEST_F(View, ProgressCountsTheBytesOfTheFullyShownLines) {
    // 19 bytes; the first page (2 lines) ends at byte 10.
    TextView view(layoutOf("aaaa\nbbbb\ncccc\ndddd"), 2);
    EXPECT_DOUBLE_EQ(view.progress(), 10.0 / 19.0);
    ASSERT_TRUE(view.pageDown());
    EXPECT_DOUBLE_EQ(view.progress(), 1.0);
}

// Counting the mark on both sides would give 6/8 here, not 3/5.
TEST_F(View, ProgressLeavesOutTheByteOrderMark) {
    TextView view(layoutOf("\xEF\xBB\xBF"
                           "ab\ncd"),
                  1);
    EXPECT_DOUBLE_EQ(view.progress(), 3.0 / 5.0);
}

TEST_F(View, LineDownStepsOneLineAndStopsWithTheLastLineAtTheTop) {
    TextLayout& l = layoutOf(numberedLines(4));  // 5 visual lines, the last one empty
    TextView view(l, 3);
    std::vector<std::string> tops;
    do tops.push_back(describe(view.visibleLines().front()));
    while (view.lineDown());
    EXPECT_EQ(tops, (std::vector<std::string>{"0:line 0", "0:line 1", "0:line 2", "0:line 3"}));
    EXPECT_EQ(view.visibleLines().size(), 2u);
    EXPECT_TRUE(view.visibleLines().back().runs.empty());
}

TEST_F(View, ScrollToPutsALineAtTheTop) {
    TextLayout& l = layoutOf(numberedLines(10));
    const auto all = layoutAll(l);
    TextView view(l, 3);
    view.scrollTo(all[6].begin);
    EXPECT_EQ(view.topOffset(), all[6].begin);
    EXPECT_EQ(describe(view.visibleLines().front()), "0:line 6");
    EXPECT_EQ(view.visibleLines().size(), 4u);
    ASSERT_TRUE(view.pageDown());
    EXPECT_EQ(view.topOffset(), all[9].begin);  // a whole page on, to lines 9 and the empty 10
    EXPECT_FALSE(view.pageDown());
}

TEST_F(View, TheFirstVisibleLineIsCountedAfterAJumpAndFollowsTheScrolling) {
    TextLayout& l = layoutOf(mixedText());
    const auto all = layoutAll(l);
    // Leaves room for the steps below to move in full, without being cut short by the last page.
    ASSERT_GT(all.size(), 60u);
    TextView view(l, 4);
    EXPECT_EQ(view.firstVisibleLine(), 0u);
    view.scrollTo(all[37].begin);
    widths.calls = 0;
    EXPECT_EQ(view.firstVisibleLine(), 37u);
    EXPECT_GT(widths.calls, 0) << "counted from the start of the document";
    widths.calls = 0;
    EXPECT_EQ(view.firstVisibleLine(), 37u);
    EXPECT_EQ(widths.calls, 0) << "and only once";
    ASSERT_TRUE(view.pageDown());
    ASSERT_TRUE(view.lineDown());
    // 37, plus 4 for the page and 1 for the line.
    EXPECT_EQ(view.firstVisibleLine(), 42u);
    EXPECT_EQ(view.topOffset(), all[42].begin);
    view.scrollTo(l.textBegin());
    EXPECT_EQ(view.firstVisibleLine(), 0u);
}

}  // namespace
}  // namespace notepad

namespace notepad {
namespace {

// Page breaks: the text of the first line of every page Page Down shows.
struct BreakCase {
    const char* name;
    std::string text;
    int linesPerPage;
    std::vector<std::string> withBreaks;     // page tops with chapters on
    std::vector<std::string> withoutBreaks;  // and as the text runs on
};

void PrintTo(const BreakCase& c, std::ostream* os) { *os << c.name; }

class PageBreaks : public ::testing::TestWithParam<BreakCase> {
protected:
    std::vector<std::string> pageTops(bool breaks) {
        doc = openBytes(dir, GetParam().text);
        LayoutRules rules;
        rules.pageBreaks = breaks;
        TextLayout layout(*doc, widths, kWrap, kTab, rules);
        TextView view(layout, GetParam().linesPerPage);
        std::vector<std::string> tops;
        do {
            tops.push_back(describe(view.visibleLines().front()));
            // No line of the next chapter below the page, not even in part.
            for (std::size_t i = 1; i < view.visibleLines().size(); ++i)
                EXPECT_FALSE(view.visibleLines()[i].newPage) << tops.back() << " shows a line of the next page";
        } while (view.pageDown() && tops.size() < 100);
        return tops;
    }
    TempDir dir;
    FixedWidths widths;
    std::unique_ptr<Document> doc;
};

TEST_P(PageBreaks, AChapterStartsAPageOnlyWithBreaksOn) {
    EXPECT_EQ(pageTops(true), GetParam().withBreaks);
    EXPECT_EQ(pageTops(false), GetParam().withoutBreaks);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, PageBreaks,
    ::testing::Values(
        BreakCase{"HeadingsAfterBlankLines",
                  "Chapter 1\na\nb\n\nChapter 2\nc\n\nCHAPTER III\nd\ne\nf\ng\n",
                  4,
                  {"0:Chapter 1", "0:Chapter 2", "0:CHAPTER III", "0:g"},
                  {"0:Chapter 1", "0:Chapter 2", "0:d"}},
        // A heading not after a blank line, or in the middle of a line, is text.
        BreakCase{
            "HeadingsInTheText", "a\nChapter 1\nb\nc Chapter 2\nd\n", 2, {"0:a", "0:b", "0:d"}, {"0:a", "0:b", "0:d"}},
        // The text after a form feed: at a line's start, in a line, on a line of its own.
        BreakCase{"FormFeeds",
                  "a\n\fb\nc\fd\n\f\ne\r\n\f\r\nf\n",
                  3,
                  {"0:a", "0:b", "0:d", "0:e", "0:f"},
                  {"0:a", "", "0:f"}},
        // Blank lines before a heading, where a page would start with them:
        // no page of paper, the next page starts at the heading; more blank
        // lines than a page holds still make one.
        BreakCase{"BlanksBeforeAHeading",
                  "a\nb\n\n\nChapter 2\nc\nd\n\n\n\n\n\nChapter 3\n",
                  2,
                  {"0:a", "0:Chapter 2", "0:d", "", "0:Chapter 3"},
                  {"0:a", "", "0:Chapter 2", "0:d", "", "", "0:Chapter 3"}},
        // A form feed that ends the text makes no page of paper.
        BreakCase{"AFormFeedAtTheEnd", "a\nb\f", 3, {"0:a"}, {"0:a"}},
        BreakCase{"AFormFeedAtTheStart", "\fa\nb\nc\n", 2, {"0:a", "0:c"}, {"0:a", "0:c"}},
        // Headings one after another: each its own page.
        BreakCase{"Russian",
                  "Пролог\n\nГлава первая\nа\n\nЭпилог\n",
                  5,
                  {"0:\\u1055\\u1088\\u1086\\u1083\\u1086\\u1075",
                   "0:\\u1043\\u1083\\u1072\\u1074\\u1072 "
                   "\\u1087\\u1077\\u1088\\u1074\\u1072\\u1103",
                   "0:\\u1069\\u1087\\u1080\\u1083\\u1086\\u1075"},
                  {"0:\\u1055\\u1088\\u1086\\u1083\\u1086\\u1075", "0:\\u1069\\u1087\\u1080\\u1083\\u1086\\u1075"}}),
    [](const ::testing::TestParamInfo<BreakCase>& param) { return param.param.name; });

}  // namespace
}  // namespace notepad
