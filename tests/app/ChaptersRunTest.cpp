// A book cut at its chapters: with page breaks on, every chapter heading and
// the text after a form feed is the first line of its page, the pages before
// them end with paper, every line still shows once, and the count made
// before the run is what the run makes. Without them the text runs on.
#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "RunFixture.h"
#include "ShownLines.h"
#include "host/Volumes.h"

namespace app_tests {
namespace {

struct ChapterBook {
    std::string text;
    std::set<std::string> pageStarts;  // the lines a page must start with
    int numbered = 0;
};

// Numbered lines "Line 0001" ... between headings of every kind and a form
// feed; chapters of one line to three pages of 13.
ChapterBook chapterBook() {
    ChapterBook b;
    auto lines = [&](int count) {
        char buf[32];
        for (int i = 0; i < count; ++i) {
            std::snprintf(buf, sizeof buf, "Line %04d\n", ++b.numbered);
            b.text += buf;
        }
    };
    const char* const headings[] = {"Пролог",    "Глава 1",  "ГЛАВА II",     "Глава третья", "Chapter 4",
                                    "CHAPTER V", "Part Two", "Часть вторая", "Epilogue",     "Послесловие"};
    const int lengths[] = {3, 30, 1, 13, 14, 26, 0, 5, 12, 2};
    b.text += "Предисловие\n";
    b.pageStarts.insert("Предисловие");
    lines(4);
    for (std::size_t k = 0; k < std::size(headings); ++k) {
        b.text += std::string("\n") + headings[k] + "\n";
        b.pageStarts.insert(headings[k]);
        lines(lengths[k]);
        if (k == 4) {
            // A form feed before a line, as an e-book's chapters are written.
            b.text += "\f";
            char buf[32];
            std::snprintf(buf, sizeof buf, "Line %04d", b.numbered + 1);
            b.pageStarts.insert(buf);
            lines(9);
        }
    }
    return b;
}

class Chapters : public RunFixture, public ::testing::WithParamInterface<bool> {};

TEST_P(Chapters, StartPagesOnlyWithPageBreaksOn) {
    const bool breaks = GetParam();
    const ChapterBook book = chapterBook();
    auto c = config(dir.write("book.txt", book.text));
    c.notepad.pageBreaks = breaks;
    const std::uint64_t planned = host::planBook(c, true)->pages;
    host::HeadlessOptions options;
    ShownLines shown;
    shown.attach(options);
    const RunResult r = run(c, options);
    ASSERT_EQ(r.status, 0);
    ASSERT_EQ(r.pages.size(), planned);
    ASSERT_GE(shown.pages.size(), r.pages.size());
    shown.pages.resize(r.pages.size());

    std::set<std::string> tops;
    int next = 1;
    std::size_t headingsMidPage = 0;
    for (std::size_t p = 0; p < shown.pages.size(); ++p) {
        const auto& lines = shown.pages[p].lines;
        ASSERT_FALSE(lines.empty()) << "page " << p;
        tops.insert(lines.front());
        if (breaks) {
            EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& l) { return !l.empty(); }))
                << "page " << p << " is paper only";
        }
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (i > 0 && book.pageStarts.count(lines[i]) > 0) ++headingsMidPage;
            int n = 0;
            if (std::sscanf(lines[i].c_str(), "Line %d", &n) != 1) continue;
            EXPECT_EQ(n, next) << "page " << p;
            next = n + 1;
        }
    }
    EXPECT_EQ(next, book.numbered + 1) << "lines from " << next << " on were never shown";
    if (breaks) {
        for (const std::string& start : book.pageStarts) EXPECT_EQ(tops.count(start), 1u) << start;
        EXPECT_EQ(headingsMidPage, 0u);
    } else {
        EXPECT_GT(headingsMidPage, 5u) << "the text runs on past the headings";
    }
}

INSTANTIATE_TEST_SUITE_P(PageBreaks, Chapters, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& param) { return param.param ? "On" : "Off"; });

}  // namespace
}  // namespace app_tests
