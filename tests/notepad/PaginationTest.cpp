// Counting a book's pages and cutting it into volumes, as the capture run will page it.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "platform/notepad/NotepadWindow.h"
#include "platform/notepad/Pagination.h"
#include "platform/notepad/engine/Document.h"
#include "platform/win32/Machine.h"
#include "platform/win32/kernel/ProgramTable.h"
#include "platform/win32/kernel32.h"
#include "platform/win32/user/MessagePump.h"
#include "platform/win32/user32.h"
#include "support/HardWrapped.h"
#include "support/TempDir.h"
#include "win32/MachineTest.h"

namespace {

// A text of `count` short lines, each 12 bytes with its line break. The number is padded to six
// digits, so line n starts at byte 12 * (n - 1) and a test can tell from 11 characters which line
// an offset points at. The last line has its break too, which leaves an empty line after it.
std::string numbered(int count) {
    std::string s;
    char buf[32];
    for (int i = 1; i <= count; ++i) {
        std::snprintf(buf, sizeof buf, "Line %06d\n", i);
        s += buf;
    }
    return s;
}

// A book on disk, opened. `dir` has to be declared before `doc`: members are initialised in that
// order, and opening the document first writes the file into the directory. They are destroyed in
// reverse, so the document goes before its directory.
struct Book {
    testing_support::TempDir dir;
    win32::Result<notepad::Document> doc;
    explicit Book(const std::string& text) : doc(notepad::Document::open(dir.write("book.txt", text))) {}
};

TEST(Pagination, CountsScreenfulsOfWholePagesToTheEnd) {
    win32::MachineScope scope;
    // 100 lines, 13 a page: 8 screenfuls, the last one lines 92 to 100.
    Book book(numbered(100));
    // The last three arguments are the pages in a volume, the page count at which counting may
    // stop, and whether to count on past that.
    const auto p = notepad::paginate(*book.doc, notepad::Settings{}, notepad::PageSize{}, 2000, 2000, true);
    EXPECT_TRUE(p.counted);
    EXPECT_EQ(p.pages, 8u);
    // 8 pages fit in one volume of 2000, so the only start is that of the book.
    EXPECT_EQ(p.starts, std::vector<std::uint64_t>{0});
}

TEST(Pagination, TheEmptyLineAfterTheFinalLineBreakMakesNoPageOfItsOwn) {
    win32::MachineScope scope;
    // 104 lines fill 8 pages of 13; the empty line after them would be a ninth of paper alone.
    Book book(numbered(104));
    EXPECT_EQ(notepad::paginate(*book.doc, notepad::Settings{}, notepad::PageSize{}, 2000, 2000, true).pages, 8u);
    // Nor does it start a volume: 104 lines are two volumes of 4 pages.
    EXPECT_EQ(notepad::paginate(*book.doc, notepad::Settings{}, notepad::PageSize{}, 4, 2000, true).starts.size(), 2u);
    // The 105th line has text, so it does open a ninth page.
    Book longer(numbered(105));
    EXPECT_EQ(notepad::paginate(*longer.doc, notepad::Settings{}, notepad::PageSize{}, 2000, 2000, true).pages, 9u);
    // A book without text still counts as one page, and so does one with a lone line break, whose
    // two lines are both empty.
    Book empty("");
    EXPECT_EQ(notepad::paginate(*empty.doc, notepad::Settings{}, notepad::PageSize{}, 2000, 2000, true).pages, 1u);
    Book oneBreak("\n");
    EXPECT_EQ(notepad::paginate(*oneBreak.doc, notepad::Settings{}, notepad::PageSize{}, 2000, 2000, true).pages, 1u);
}

TEST(Pagination, VolumesStartAtTheLineAfterTheLastLineOfTheVolumeBefore) {
    win32::MachineScope scope;
    // With 3 pages a volume (39 lines), volumes start at lines 40 and 79.
    Book book(numbered(100));
    const auto p = notepad::paginate(*book.doc, notepad::Settings{}, notepad::PageSize{}, 3, 1000, true);
    ASSERT_EQ(p.starts.size(), 3u);
    const char* text = reinterpret_cast<const char*>(book.doc->bytes());
    EXPECT_EQ(p.starts[0], 0u);
    EXPECT_EQ(std::string(text + p.starts[1], 11), "Line 000040");
    EXPECT_EQ(std::string(text + p.starts[2], 11), "Line 000079");
    // Volumes of 3, 3 and 2 pages; cutting the book does not change its page count.
    EXPECT_EQ(p.pages, 8u);  // 100 lines
}

TEST(Pagination, StopsCountingAtTheLimitUnlessAllAreWanted) {
    win32::MachineScope scope;
    Book book(numbered(600));
    // With the limit at 10 the count comes back as 10 and marked as not complete, so it is a lower
    // bound and not the book's length.
    const auto partial = notepad::paginate(*book.doc, notepad::Settings{}, notepad::PageSize{}, 2000, 10, false);
    EXPECT_FALSE(partial.counted);
    EXPECT_EQ(partial.pages, 10u);
    const auto all = notepad::paginate(*book.doc, notepad::Settings{}, notepad::PageSize{}, 2000, 10, true);
    EXPECT_TRUE(all.counted);
    // 46 pages hold 598 lines, and the last two make the 47th.
    EXPECT_EQ(all.pages, 47u);  // 600 lines, 13 a page
}

TEST(Pagination, AWrappedParagraphCountsItsScreenLines) {
    win32::MachineScope scope;
    // One paragraph far wider than the 311-pixel line wraps into many lines.
    std::string paragraph;
    for (int i = 0; i < 400; ++i) paragraph += "слово word ";
    Book book(paragraph);
    const auto p = notepad::paginate(*book.doc, notepad::Settings{}, notepad::PageSize{}, 2000, 2000, true);
    // Unwrapped, the paragraph would be one line on one page; more than 5 pages means more than 65
    // screen lines. A bound is enough here, as the exact number hangs on the font's widths.
    EXPECT_GT(p.pages, 5u);
}

// The screenfuls Notepad shows, placed as the capture run places it, turned
// with Page Down until the text stops moving.
std::uint64_t screenfulsShown(win32::Machine& machine, const notepad::Settings& settings) {
    notepad::installNotepad(machine, settings);
    // WinExec reports success with a value above 31. The caller must have written book.txt by now.
    EXPECT_GT(WinExec("notepad C:\\Work\\book.txt", SW_SHOWNORMAL), 31u);
    const HWND window = FindWindowA(nullptr, machine.codePage().toAnsi(u"BOOK.TXT - Блокнот").c_str());
    // The default page size, the same one the counts are made for; another size would wrap and
    // page the text differently.
    SetWindowPos(window, HWND_TOPMOST, 10, 10, notepad::placedWidth(notepad::PageSize{}),
                 notepad::placedHeight(notepad::PageSize{}), 0);
    win32::pumpMessages(machine);
    const notepad::NotepadProgram* shown = nullptr;
    for (const auto& p : machine.programs().running())
        if (auto* n = dynamic_cast<const notepad::NotepadProgram*>(p.get())) shown = n;
    if (shown == nullptr) return 0;
    // `turned` starts at -1, which no count of turns equals, so at least one Page Down is sent.
    // The loop ends when a press leaves the count as it was, which is the end of the text; the cap
    // stops it if the count keeps growing.
    for (int turned = -1; turned != shown->pagesTurned() && shown->pagesTurned() < 100000;) {
        turned = shown->pagesTurned();
        keybd_event(VK_NEXT, 0, 0, 0);
        keybd_event(VK_NEXT, 0, KEYEVENTF_KEYUP, 0);
        // The key has to be handled before the count is read again, or the loop would take an
        // unhandled press for the end.
        win32::pumpMessages(machine);
    }
    // The first screenful shows before any turn: 7 turns are 8 screenfuls.
    return static_cast<std::uint64_t>(shown->pagesTurned()) + 1;
}

struct LayoutMode {
    const char* name;
    bool reflow;
    bool hyphenate;
};

// GoogleTest finds this by argument-dependent lookup, so it stays in the namespace of LayoutMode;
// without it a failure would print the parameter as raw bytes.
void PrintTo(const LayoutMode& m, std::ostream* os) { *os << m.name; }

class PagesAsShown : public win32test::MachineTest, public ::testing::WithParamInterface<LayoutMode> {};

TEST_P(PagesAsShown, TheCountIsTheScreenfulsNotepadShows) {
    notepad::Settings settings;
    settings.reflow = GetParam().reflow;
    settings.hyphenate = GetParam().hyphenate;
    const auto book = testing_support::hardWrapped(11, 70, 40);
    auto doc = notepad::Document::open(dir.write("book.txt", book.text));
    ASSERT_TRUE(doc) << doc.error();
    const auto p = notepad::paginate(*doc, settings, notepad::PageSize{}, 2000, 2000, true);
    // Two separate ways to the number: one counted from the document without a window, the other
    // by paging through the window with the same settings.
    EXPECT_EQ(p.pages, screenfulsShown(machine, settings));
    // Keeps the comparison from passing on a book too short to show a drift between the two.
    EXPECT_GT(p.pages, 10u);
    // Joined lines wrap anew: another count than the text as written.
    if (settings.reflow) {
        EXPECT_LT(p.pages, notepad::paginate(*doc, notepad::Settings{}, notepad::PageSize{}, 2000, 2000, true).pages);
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, PagesAsShown,
                         ::testing::Values(LayoutMode{"asWritten", false, false}, LayoutMode{"reflow", true, false},
                                           LayoutMode{"reflowAndHyphenation", true, true},
                                           LayoutMode{"hyphenation", false, true}),
                         [](const ::testing::TestParamInfo<LayoutMode>& param) {
                             return std::string(param.param.name);
                         });

}  // namespace
