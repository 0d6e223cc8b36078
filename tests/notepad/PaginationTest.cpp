// Counting a book's pages and cutting it into volumes, as the capture run will page it.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "platform/notepad/Pagination.h"
#include "platform/notepad/engine/Document.h"
#include "platform/win32/Machine.h"
#include "support/TempDir.h"

namespace {

std::string numbered(int count) {
    std::string s;
    char buf[32];
    for (int i = 1; i <= count; ++i) {
        std::snprintf(buf, sizeof buf, "Line %06d\n", i);
        s += buf;
    }
    return s;
}

struct Book {
    testing_support::TempDir dir;
    std::unique_ptr<notepad::Document> doc;
    explicit Book(const std::string& text) {
        std::string error;
        doc = notepad::Document::open(dir.write("book.txt", text), error);
    }
};

TEST(Pagination, CountsScreenfulsWithTheLastOneStoppingAtTheEnd) {
    win32::MachineScope scope;
    // 100 lines and the empty one after the final break, 14 a page: 8 screenfuls.
    Book book(numbered(100));
    const auto p = notepad::paginate(*book.doc, notepad::Settings{}, notepad::PageSize{}, 2000, 2000, true);
    EXPECT_TRUE(p.counted);
    EXPECT_EQ(p.pages, 8u);
    EXPECT_EQ(p.starts, std::vector<std::uint64_t>{0});
}

TEST(Pagination, VolumesStartAtTheLineAfterTheLastLineOfTheVolumeBefore) {
    win32::MachineScope scope;
    // With 3 pages a volume (42 lines), volumes start at lines 43 and 85.
    Book book(numbered(100));
    const auto p = notepad::paginate(*book.doc, notepad::Settings{}, notepad::PageSize{}, 3, 1000, true);
    ASSERT_EQ(p.starts.size(), 3u);
    const char* text = reinterpret_cast<const char*>(book.doc->bytes());
    EXPECT_EQ(p.starts[0], 0u);
    EXPECT_EQ(std::string(text + p.starts[1], 11), "Line 000043");
    EXPECT_EQ(std::string(text + p.starts[2], 11), "Line 000085");
    EXPECT_EQ(p.pages, 8u);  // 101 lines
}

TEST(Pagination, StopsCountingAtTheLimitUnlessAllAreWanted) {
    win32::MachineScope scope;
    Book book(numbered(600));
    const auto partial = notepad::paginate(*book.doc, notepad::Settings{}, notepad::PageSize{}, 2000, 10, false);
    EXPECT_FALSE(partial.counted);
    EXPECT_EQ(partial.pages, 10u);
    const auto all = notepad::paginate(*book.doc, notepad::Settings{}, notepad::PageSize{}, 2000, 10, true);
    EXPECT_TRUE(all.counted);
    EXPECT_EQ(all.pages, 43u);  // 601 lines
}

TEST(Pagination, AWrappedParagraphCountsItsScreenLines) {
    win32::MachineScope scope;
    // One paragraph far wider than the 311-pixel line wraps into many lines.
    std::string paragraph;
    for (int i = 0; i < 400; ++i) paragraph += "слово word ";
    Book book(paragraph);
    const auto p = notepad::paginate(*book.doc, notepad::Settings{}, notepad::PageSize{}, 2000, 2000, true);
    EXPECT_GT(p.pages, 5u);
}

}  // namespace
