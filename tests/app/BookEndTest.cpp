// Where a run ends: at the end of the document, not at the first two equal
// pages. Blank stretches and repeated screens inside a book keep it going, and
// so does a Page Down that Notepad lets drop; the copies of the last page
// that end the run are removed.
#include <algorithm>
#include <cstdio>
#include <string>
#include <tuple>

#include "PageImage.h"
#include "RunFixture.h"
#include "ShownLines.h"
#include "host/Volumes.h"
#include "platform/notepad/NotepadFaults.h"

namespace app_tests {
namespace {

enum class Where { Middle, End };

struct Book {
    std::string text;
    int numbered = 0;  // lines "Line 0001" ... in the text
    int lines = 0;     // all its lines on screen, but the empty one after the last line break
};

std::string numberedFrom(int first, int count) {
    std::string s;
    char buf[32];
    for (int i = first; i < first + count; ++i) {
        std::snprintf(buf, sizeof buf, "Line %04d\n", i);
        s += buf;
    }
    return s;
}

Book withBlankStretch(int blanks, Where where) {
    Book b;
    b.text = numberedFrom(1, 30) + std::string(static_cast<std::size_t>(blanks), '\n');
    b.numbered = 30;
    if (where == Where::Middle) {
        b.text += numberedFrom(31, 30);
        b.numbered = 60;
    }
    b.lines = b.numbered + blanks;
    return b;
}

class BookEnd : public RunFixture {
protected:
    struct Outcome {
        RunResult run;
        ShownLines shown;
        std::uint64_t screenfuls = 0;  // as the book was counted before the run
    };

    // `dropPageDown`: Notepad lets that Page Down (1 = the first) drop.
    Outcome runBook(const Book& book, int pixelSize, int dropPageDown = 0) {
        auto c = config(dir.write("book.txt", book.text));
        c.notepad.pixelSize = pixelSize;
        Outcome o;
        o.screenfuls = host::planBook(c, true)->pages;
        host::HeadlessOptions options;
        o.shown.attach(options);
        const auto shownHook = options.onYield;
        bool set = false;
        options.onYield = [&, shownHook](win32::Machine& m, app::Form1& form) {
            if (!set) notepad::faultsOf(m).ignorePageDown = dropPageDown;
            set = true;
            shownHook(m, form);
        };
        o.run = run(c, options);
        // What Notepad showed for the pages the run left (the ones after
        // them were the copies that ended it).
        EXPECT_GT(o.shown.pages.size(), o.run.pages.size());
        o.shown.pages.resize(std::min(o.shown.pages.size(), o.run.pages.size()));
        return o;
    }

    // Every line is on a page, blank ones too, and the numbered ones in
    // order: each page goes on from where the one before stopped, and no
    // line is shown twice. The empty line after the final line break shows
    // when the last page has room for it.
    static void expectEveryLineOnceInOrder(const Outcome& o, const Book& book) {
        std::uint64_t covered = 0;
        for (std::size_t p = 0; p < o.shown.pages.size(); ++p) {
            const auto& page = o.shown.pages[p];
            EXPECT_EQ(page.firstLine, covered)
                << "page " << p << (page.firstLine < covered ? " repeats" : " leaves out") << " lines";
            covered = page.firstLine + page.lines.size();
        }
        EXPECT_GE(covered, static_cast<std::uint64_t>(book.lines));
        EXPECT_LE(covered, static_cast<std::uint64_t>(book.lines) + 1);

        int next = 1;
        for (std::size_t p = 0; p < o.shown.pages.size(); ++p) {
            for (const std::string& line : o.shown.pages[p].lines) {
                int n = 0;
                if (std::sscanf(line.c_str(), "Line %d", &n) != 1) continue;
                EXPECT_EQ(n, next) << "page " << p;
                next = n + 1;
            }
        }
        EXPECT_EQ(next, book.numbered + 1) << "lines from " << next << " on were never shown";
    }

    // The run ends at the end of the book with one page file a screenful,
    // none a copy of the one before it: two pages come out alike only where
    // the book has the same lines twice (blank screens).
    static void expectTheEndOfTheBook(const Outcome& o) {
        ASSERT_EQ(o.run.status, 0);
        EXPECT_EQ(o.run.messages, (std::vector<std::string>{kDoneMessage, kFeedbackMessage}));
        const std::size_t made = o.run.pages.size();
        EXPECT_EQ(made, std::max<std::uint64_t>(o.screenfuls, 1));
        ASSERT_EQ(o.shown.pages.size(), made);
        // What a page shows: its lines, less the empty ones after the last
        // that is not (paper either way).
        auto ink = [](std::vector<std::string> lines) {
            while (!lines.empty() && lines.back().empty()) lines.pop_back();
            return lines;
        };
        for (std::size_t p = 1; p < made; ++p) {
            EXPECT_NE(o.shown.pages[p].firstLine, o.shown.pages[p - 1].firstLine) << "page " << p;
            if (ink(o.shown.pages[p].lines) != ink(o.shown.pages[p - 1].lines)) {
                EXPECT_NE(fileBytes(o.run.pages[p]), fileBytes(o.run.pages[p - 1])) << "page " << p;
            }
        }
    }
};

class BlankStretches : public BookEnd, public ::testing::WithParamInterface<std::tuple<int, Where, int>> {};

TEST_P(BlankStretches, EveryLineIsShownAndTheRunEndsAtTheEndOfTheBook) {
    const auto [blanks, where, pixelSize] = GetParam();
    const Book book = withBlankStretch(blanks, where);
    const Outcome o = runBook(book, pixelSize);
    expectTheEndOfTheBook(o);
    expectEveryLineOnceInOrder(o, book);
}

INSTANTIATE_TEST_SUITE_P(Books, BlankStretches,
                         ::testing::Combine(::testing::Values(1, 12, 40, 300, 1000),
                                            ::testing::Values(Where::Middle, Where::End), ::testing::Values(8, 14, 32)),
                         [](const ::testing::TestParamInfo<std::tuple<int, Where, int>>& param) {
                             return std::to_string(std::get<0>(param.param)) + "BlankLines" +
                                    (std::get<1>(param.param) == Where::Middle ? "InTheMiddle" : "AtTheEnd") + "At" +
                                    std::to_string(std::get<2>(param.param)) + "px";
                         });

// Short books, page by page: each page starts a whole page after the one
// before, and the last is the rest of the book (with paper below it, as the
// run's pixels show in CaptureRunTest).
struct ShortBook {
    const char* name;
    int numbered;     // lines "Line 0001" ...
    bool finalBreak;  // the text ends in a line break
    int pixelSize;
    std::vector<std::uint64_t> tops;  // the first line of each page, 0 for the book's first
};

class ShortBooks : public BookEnd, public ::testing::WithParamInterface<ShortBook> {};

TEST_P(ShortBooks, MakeOnePageAScreenful) {
    const ShortBook& c = GetParam();
    Book book;
    book.text = numberedFrom(1, c.numbered);
    if (!c.finalBreak) book.text.pop_back();
    book.numbered = c.numbered;
    book.lines = c.numbered;
    const Outcome o = runBook(book, c.pixelSize);
    expectTheEndOfTheBook(o);
    expectEveryLineOnceInOrder(o, book);
    std::vector<std::uint64_t> tops;
    for (const auto& page : o.shown.pages) tops.push_back(page.firstLine);
    EXPECT_EQ(tops, c.tops);
}

// 13 lines a page at 14 px, 6 at 32 px.
INSTANTIATE_TEST_SUITE_P(Books, ShortBooks,
                         ::testing::Values(ShortBook{"TwentyLines", 20, true, 14, {0, 13}},
                                           ShortBook{"AFiveLineLetter", 5, true, 14, {0}},
                                           ShortBook{"OnePageExactly", 13, true, 14, {0}},
                                           ShortBook{"OnePageExactlyWithoutAFinalBreak", 13, false, 14, {0}},
                                           ShortBook{"OneLineMore", 14, false, 14, {0, 13}},
                                           ShortBook{"TwoPagesExactly", 26, true, 14, {0, 13}},
                                           ShortBook{"TwentyLinesAt32px", 20, true, 32, {0, 6, 12, 18}}),
                         [](const ::testing::TestParamInfo<ShortBook>& param) { return param.param.name; });

TEST_F(BookEnd, EqualPagesWithinTheBookAreNotItsEnd) {
    // Three screenfuls and a line of one repeated line (13 lines a page at
    // 14 px), then numbered lines: pages 2 and 3 come out alike, and stay.
    Book book;
    for (int i = 0; i < 40; ++i) book.text += "Снова та же строка, again the same line\n";
    book.text += numberedFrom(1, 20);
    book.numbered = 20;
    book.lines = 40 + 20;
    const Outcome o = runBook(book, 14);
    ASSERT_GE(o.run.pages.size(), 3u);
    EXPECT_EQ(fileBytes(o.run.pages[1]), fileBytes(o.run.pages[2])) << "the repeated screens make equal pages";
    ASSERT_EQ(o.run.status, 0);
    EXPECT_EQ(o.run.messages, (std::vector<std::string>{kDoneMessage, kFeedbackMessage}));
    EXPECT_EQ(o.run.pages.size(), o.screenfuls);
    EXPECT_NE(fileBytes(o.run.pages.back()), fileBytes(o.run.pages[o.run.pages.size() - 2]));
    expectEveryLineOnceInOrder(o, book);
}

// The end needs the last Page Down to have failed: the view not moved after
// this page and after the one before. A Page Down that Notepad drops once
// mid-book makes a page equal to the one before it (of the same length,
// which a test of lengths and bytes alone would take for the end), and the run
// goes on to the book's end.
class DroppedPageDown : public BookEnd, public ::testing::WithParamInterface<int> {};

TEST_P(DroppedPageDown, DoesNotEndTheBook) {
    const int dropped = GetParam();
    Book book;
    book.text = numberedFrom(1, 100);
    book.numbered = 100;
    book.lines = 100;
    const Outcome o = runBook(book, 14, dropped);
    ASSERT_EQ(o.screenfuls, 8u);  // 13 lines a page
    ASSERT_EQ(o.run.status, 0);
    EXPECT_EQ(o.run.messages, (std::vector<std::string>{kDoneMessage, kFeedbackMessage}));
    // The page after the dropped Page Down repeats the one before; it is
    // not the end, so it stays; every other page is new.
    const std::size_t repeated = static_cast<std::size_t>(dropped);
    ASSERT_EQ(o.run.pages.size(), o.screenfuls + 1);
    for (std::size_t p = 1; p < o.run.pages.size(); ++p) {
        if (p == repeated) {
            EXPECT_EQ(fileBytes(o.run.pages[p]), fileBytes(o.run.pages[p - 1])) << "page " << p;
            EXPECT_EQ(o.shown.pages[p], o.shown.pages[p - 1]);
        } else {
            EXPECT_NE(fileBytes(o.run.pages[p]), fileBytes(o.run.pages[p - 1])) << "page " << p;
        }
    }
    // Without the repeat, every line once in order, to the end of the book.
    Outcome once = o;
    once.shown.pages.erase(once.shown.pages.begin() + static_cast<std::ptrdiff_t>(repeated));
    expectEveryLineOnceInOrder(once, book);
}

// The first Page Down (pages 1 and 2 are never compared), one in the middle,
// and the one that would bring the last page.
INSTANTIATE_TEST_SUITE_P(Books, DroppedPageDown, ::testing::Values(1, 3, 7),
                         [](const ::testing::TestParamInfo<int>& param) {
                             return "PageDown" + std::to_string(param.param);
                         });

TEST_F(BookEnd, ADroppedPageDownAfterTheLastPageChangesNothing) {
    Book book;
    book.text = numberedFrom(1, 100);
    book.numbered = 100;
    book.lines = 100;
    const Outcome o = runBook(book, 14, 8);
    expectTheEndOfTheBook(o);
    expectEveryLineOnceInOrder(o, book);
}

}  // namespace
}  // namespace app_tests
