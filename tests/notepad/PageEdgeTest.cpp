// The first and last lines of a page keep their ink inside it: the accents of
// the tallest capitals leave the page's top two rows paper (the top row is the
// capture's red outline, the row under it stays white), and the deepest
// descenders of the last whole line are not cut at the bottom, at every font
// size and page size, the smallest and largest included.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "platform/notepad/NotepadWindow.h"
#include "platform/notepad/Pagination.h"
#include "platform/notepad/TextFont.h"
#include "platform/win32/Screen.h"
#include "platform/win32/gdi32.h"
#include "platform/win32/kernel/CodePage.h"
#include "platform/win32/kernel32.h"
#include "platform/win32/pixels/Surface.h"
#include "platform/win32/user/MessagePump.h"
#include "platform/win32/user32.h"
#include "tests/win32/MachineTest.h"

namespace {

using EdgeCase = std::tuple<notepad::PageSize, int>;

class PageEdges : public win32test::MachineTest, public ::testing::WithParamInterface<EdgeCase> {
protected:
    // The tallest accented capitals and the glyphs that reach lowest, the
    // highest and the deepest first, cut to what one line of the page holds
    // (a page 64 pixels wide holds two at 32 px).
    static constexpr char16_t kGlyphs[] = u"Й|ÅЁĞŠŽŸÉÂÎ_gЩ";
    static std::u16string edgeLine(const notepad::PageSize& page, int pixels) {
        const RECT area = notepad::NotepadProgram::textArea(notepad::placedWidth(page), notepad::placedHeight(page));
        const int wrap = (area.right - area.left) - notepad::kLeftMargin - notepad::kRightMargin;
        const HDC dc = CreateCompatibleDC(0);
        const HFONT font = notepad::makeTextFont(notepad::Settings{}.font, pixels);
        const HGDIOBJ old = SelectObject(dc, font);
        notepad::GdiWidths widths(dc);
        std::u16string line;
        int x = 0;
        for (const char16_t* c = kGlyphs; *c != 0 && x + widths.advance(*c) <= wrap; ++c) {
            x += widths.advance(*c);
            line.push_back(*c);
        }
        SelectObject(dc, old);
        DeleteObject(font);
        DeleteDC(dc);
        EXPECT_GE(line.size(), 2u) << "the line holds a tall capital and the deepest stroke";
        return line;
    }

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

TEST_P(PageEdges, TallCapitalsLeaveTheTopTwoRowsPaperAndNoLineIsCutAtTheBottom) {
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
    // what reaches lowest, as many of them as the page's width holds without
    // wrapping), no line after the last page: the stored rows of every page
    // come out alike, and only the last page has no line below it in part.
    const std::u16string edge = edgeLine(page, pixels);
    const bool allGlyphs = edge == kGlyphs;
    std::string text;
    for (int i = 0; i < 3 * perPage; ++i) text += std::string(i == 0 ? "" : "\n") + win32::utf16ToUtf8(edge);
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
        EXPECT_EQ(inkInRow(1, page.width), 0) << "page " << p << ": ink in the row under the outline";
        int first = -1, last = -1;
        for (int y = 0; y < page.height; ++y) {
            if (inkInRow(y, page.width) == 0) continue;
            if (first < 0) first = y;
            last = y;
        }
        ASSERT_GE(first, 2) << "page " << p;
        // No room is left for another line of the font's pitch (told where
        // the line holds every glyph, and so reaches as high and as low as the font).
        const int unused = (first - 2) + (page.height - 1 - last);
        if (allGlyphs) {
            EXPECT_LT(unused, line.height) << "page " << p << " leaves " << unused << " rows";
        }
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
                                                              notepad::PageSize{800, 600}, notepad::PageSize{240, 320},
                                                              // The smallest and largest pages --page takes.
                                                              notepad::PageSize{64, 64}, notepad::PageSize{64, 2048},
                                                              notepad::PageSize{2048, 64},
                                                              notepad::PageSize{2048, 2048}),
                                            ::testing::Range(8, 33)),
                         caseName);

}  // namespace
