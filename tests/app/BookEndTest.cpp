// Where a run ends: at the end of the document, not at the first two equal
// pages. Blank stretches and repeated screens inside a book keep it going.
#include <algorithm>
#include <cstdio>
#include <string>
#include <tuple>

#include "PageImage.h"
#include "RunFixture.h"
#include "ShownLines.h"
#include "host/Volumes.h"

namespace app_tests {
namespace {

enum class Where { Middle, End };

struct Book {
    std::string text;
    int numbered = 0;  // lines "Line 0001" ... in the text
    int lines = 0;     // all its lines on screen, the empty one after the last line break included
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
    b.lines = b.numbered + blanks + 1;
    return b;
}

class BookEnd : public RunFixture {
protected:
    struct Outcome {
        RunResult run;
        ShownLines shown;
        std::uint64_t screenfuls = 0;  // as the book was counted before the run
    };

    Outcome runBook(const Book& book, int pixelSize) {
        auto c = config(dir.write("book.txt", book.text));
        c.notepad.pixelSize = pixelSize;
        Outcome o;
        o.screenfuls = host::planBook(c, true)->pages;
        host::HeadlessOptions options;
        o.shown.attach(options);
        o.run = run(c, options);
        return o;
    }

    // Every line is on a page, blank ones too, and the numbered ones in
    // order: each page goes on from where the one before stopped, apart from
    // lines the last page repeats.
    static void expectEveryLineInOrder(const Outcome& o, const Book& book) {
        std::uint64_t covered = 0;
        for (std::size_t p = 0; p < o.shown.pages.size(); ++p) {
            const auto& page = o.shown.pages[p];
            EXPECT_LE(page.firstLine, covered) << "page " << p << " leaves lines out";
            covered = std::max<std::uint64_t>(covered, page.firstLine + page.lines.size());
        }
        EXPECT_EQ(covered, static_cast<std::uint64_t>(book.lines));

        int next = 1;
        for (std::size_t p = 0; p < o.shown.pages.size(); ++p) {
            int previousOnPage = 0;
            for (const std::string& line : o.shown.pages[p].lines) {
                int n = 0;
                if (std::sscanf(line.c_str(), "Line %d", &n) != 1) continue;
                EXPECT_GT(n, previousOnPage) << "page " << p;
                previousOnPage = n;
                if (n == next) ++next;
                EXPECT_LT(n, next) << "page " << p << " skips to line " << n << " past line " << next;
            }
        }
        EXPECT_EQ(next, book.numbered + 1) << "lines from " << next << " on were never shown";
    }

    // The run ends on the page after the last screenful, the same as it.
    static void expectTheEndOfTheBook(const Outcome& o) {
        ASSERT_EQ(o.run.status, 0);
        EXPECT_EQ(o.run.messages, (std::vector<std::string>{kDoneMessage, kFeedbackMessage}));
        const std::size_t made = o.run.pages.size();
        ASSERT_GE(made, 3u);
        EXPECT_EQ(made, std::max<std::size_t>(o.screenfuls + 1, 3));
        EXPECT_EQ(o.shown.pages.size(), made);
        EXPECT_EQ(fileBytes(o.run.pages[made - 1]), fileBytes(o.run.pages[made - 2]));
        EXPECT_EQ(o.shown.pages[made - 1], o.shown.pages[made - 2]);
    }
};

class BlankStretches : public BookEnd, public ::testing::WithParamInterface<std::tuple<int, Where, int>> {};

TEST_P(BlankStretches, EveryLineIsShownAndTheRunEndsAtTheEndOfTheBook) {
    const auto [blanks, where, pixelSize] = GetParam();
    const Book book = withBlankStretch(blanks, where);
    const Outcome o = runBook(book, pixelSize);
    expectTheEndOfTheBook(o);
    expectEveryLineInOrder(o, book);
}

INSTANTIATE_TEST_SUITE_P(Books, BlankStretches,
                         ::testing::Combine(::testing::Values(1, 12, 40, 300, 1000),
                                            ::testing::Values(Where::Middle, Where::End), ::testing::Values(8, 14, 32)),
                         [](const ::testing::TestParamInfo<std::tuple<int, Where, int>>& param) {
                             return std::to_string(std::get<0>(param.param)) + "BlankLines" +
                                    (std::get<1>(param.param) == Where::Middle ? "InTheMiddle" : "AtTheEnd") + "At" +
                                    std::to_string(std::get<2>(param.param)) + "px";
                         });

TEST_F(BookEnd, EqualPagesWithinTheBookAreNotItsEnd) {
    // Three screenfuls of one repeated line (14 lines a page at 14 px), then
    // numbered lines: pages 2 and 3 come out alike.
    Book book;
    for (int i = 0; i < 42; ++i) book.text += "Снова та же строка, again the same line\n";
    book.text += numberedFrom(1, 20);
    book.numbered = 20;
    book.lines = 42 + 20 + 1;
    const Outcome o = runBook(book, 14);
    ASSERT_GE(o.run.pages.size(), 3u);
    EXPECT_EQ(fileBytes(o.run.pages[1]), fileBytes(o.run.pages[2])) << "the repeated screens make equal pages";
    expectTheEndOfTheBook(o);
    expectEveryLineInOrder(o, book);
}

}  // namespace
}  // namespace app_tests
