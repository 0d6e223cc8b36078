// The first and last lines of a page keep their ink inside it: the accents of
// the tallest capitals stop short of the top row, and the deepest descenders
// of the last whole line are not cut at the bottom, at every font size and
// page size.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "platform/notepad/NotepadWindow.h"
#include "platform/notepad/Pagination.h"
#include "platform/notepad/TextFont.h"
#include "platform/win32/Screen.h"
#include "platform/win32/gdi32.h"
#include "platform/win32/kernel32.h"
#include "platform/win32/pixels/Surface.h"
#include "platform/win32/user/MessagePump.h"
#include "platform/win32/user32.h"
#include "tests/win32/MachineTest.h"

namespace {

using EdgeCase = std::tuple<notepad::PageSize, int>;

class PageEdges : public win32test::MachineTest, public ::testing::WithParamInterface<EdgeCase> {
protected:
    // The capture region of Notepad pinned at 10, 10 for the page: W - 1
    // columns, the H stored rows and the 4 below them.
    bool inkAt(int x, int y) const {
        return win32::screenOf(machine).pixel(10 + 5 + x, 10 + 50 + y) != RGB(255, 255, 255);
    }
    int inkInRow(int y, int width) const {
        int n = 0;
        for (int x = 0; x < width - 1; ++x) n += inkAt(x, y) ? 1 : 0;
        return n;
    }
};

TEST_P(PageEdges, TallCapitalsClearTheTopRowAndNoLineIsCutAtTheBottom) {
    const auto [page, pixels] = GetParam();
    win32::growScreen(machine, page.width + 60, page.height + 100);
    notepad::Settings settings;
    settings.pixelSize = pixels;
    const HFONT font = notepad::makeTextFont(settings.font, pixels);
    const notepad::LineMetrics line = notepad::lineMetrics(font);
    DeleteObject(font);
    const int perPage =
        notepad::geometryFor(notepad::NotepadProgram::storedRows(notepad::placedHeight(page)), line).linesPerPage;

    // Three pages of one line repeated (the tallest accented capitals and
    // what reaches lowest), no line after the last page: the
    // stored rows of every page come out alike, and only the last page has
    // no line below it in part.
    std::string text;
    for (int i = 0; i < 3 * perPage; ++i) text += std::string(i == 0 ? "" : "\n") + "ĞŠŽŸЁЙ Щ|_g";
    dir.write("edge.txt", text);
    notepad::installNotepad(machine, settings);
    ASSERT_GT(WinExec("notepad C:\\Work\\edge.txt", SW_SHOWNORMAL), 31u);
    const HWND window = FindWindowA(nullptr, ansi(u"EDGE.TXT - Блокнот").c_str());
    ASSERT_NE(window, 0u);
    SetWindowPos(window, HWND_TOPMOST, 10, 10, notepad::placedWidth(page), notepad::placedHeight(page), 0);
    win32::pumpMessages(machine);

    std::vector<std::vector<bool>> stored;
    for (int p = 0; p < 3; ++p) {
        std::vector<bool> rows;
        for (int y = 0; y < page.height; ++y)
            for (int x = 0; x < page.width - 1; ++x) rows.push_back(inkAt(x, y));
        stored.push_back(std::move(rows));
        EXPECT_EQ(inkInRow(0, page.width), 0) << "page " << p << ": ink in the top row";
        int first = -1, last = -1;
        for (int y = 0; y < page.height; ++y) {
            if (inkInRow(y, page.width) == 0) continue;
            if (first < 0) first = y;
            last = y;
        }
        ASSERT_GE(first, 1) << "page " << p;
        // No room is left for another line of the font's pitch.
        const int unused = (first - 1) + (page.height - 1 - last);
        EXPECT_LT(unused, line.height) << "page " << p << " leaves " << unused << " rows";
        if (p == 2) {
            for (int y = page.height; y < page.height + 4; ++y)
                EXPECT_EQ(inkInRow(y, page.width), 0) << "the last line goes on below the page, in row " << y;
        }
        keybd_event(VK_NEXT, 0, 0, 0);
        keybd_event(VK_NEXT, 0, KEYEVENTF_KEYUP, 0);
        win32::pumpMessages(machine);
    }
    EXPECT_TRUE(stored[0] == stored[2]) << "the line below page 1 shows in its stored rows";
    EXPECT_TRUE(stored[1] == stored[2]) << "the line below page 2 shows in its stored rows";
}

std::string caseName(const ::testing::TestParamInfo<EdgeCase>& param) {
    const auto& [page, pixels] = param.param;
    return std::to_string(page.width) + "x" + std::to_string(page.height) + "At" + std::to_string(pixels) + "px";
}

INSTANTIATE_TEST_SUITE_P(PageSizesAndFontSizes, PageEdges,
                         ::testing::Combine(::testing::Values(notepad::PageSize{320, 240}, notepad::PageSize{480, 272},
                                                              notepad::PageSize{400, 240}, notepad::PageSize{640, 480},
                                                              notepad::PageSize{800, 600}, notepad::PageSize{240, 320}),
                                            ::testing::Range(8, 33)),
                         caseName);

}  // namespace
