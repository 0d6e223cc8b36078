// Notepad's edit control as another program sees it: found inside Notepad's
// window by its class, telling where the text is scrolled to, and scrolling
// when asked.
#include <gtest/gtest.h>

#include <cstdio>

#include "platform/notepad/NotepadWindow.h"
#include "platform/win32/Screen.h"
#include "platform/win32/kernel/ProgramTable.h"
#include "platform/win32/kernel32.h"
#include "platform/win32/pixels/Surface.h"
#include "platform/win32/types/GdiTypes.h"
#include "platform/win32/user/MessagePump.h"
#include "platform/win32/user32.h"
#include "tests/notepad/NotepadOnMachine.h"

namespace {

class EditControl : public notepadtest::NotepadOnMachine {
protected:
    // Opens the document in Notepad, placed as the capture run places it:
    // 13 lines a page at the default font, below the two rows kept paper.
    void open(const std::string& text) {
        openBook(text, 348, 298);
        edit = FindWindowExA(window, 0, "Edit", nullptr);
        ASSERT_NE(edit, 0u);
    }

    LRESULT firstLine() const { return SendMessageA(edit, EM_GETFIRSTVISIBLELINE, 0, 0); }

    void pageDownKey() { press(VK_NEXT); }

    // The text area as it is on the screen.
    std::vector<COLORREF> textOnScreen() const {
        std::vector<COLORREF> pixels;
        for (int y = 10 + 50; y < 10 + 298 - 5; ++y)
            for (int x = 10 + 5; x < 10 + 348 - 25; ++x) pixels.push_back(win32::screenOf(machine).pixel(x, y));
        return pixels;
    }

    static std::string numbered(int count) {
        std::string s;
        char buf[32];
        for (int i = 1; i <= count; ++i) {
            std::snprintf(buf, sizeof buf, "Line %04d\n", i);
            s += buf;
        }
        return s;
    }

    HWND edit = 0;
};

TEST_F(EditControl, LiesOverTheTextAreaInsideNotepadsWindow) {
    open(numbered(30));
    RECT w{}, e{};
    ASSERT_TRUE(GetWindowRect(window, &w));
    ASSERT_TRUE(GetWindowRect(edit, &e));
    // It holds the captured region: left + 5, top + 50, right - 25, bottom - 5.
    EXPECT_LE(e.left, w.left + 5);
    EXPECT_LE(e.top, w.top + 50);
    EXPECT_GE(e.right, w.right - 25);
    EXPECT_GE(e.bottom, w.bottom - 5);
    EXPECT_GE(e.left, w.left);
    EXPECT_LE(e.right, w.right);
    EXPECT_EQ(FindWindowA("Edit", nullptr), 0u) << "not a top-level window";
}

TEST_F(EditControl, TheFirstVisibleLineFollowsPageDownAndStopsAtTheEnd) {
    // 100 lines and the empty one after the last break, 13 a page: the last
    // page is a whole page on too, with lines 92 to 100 and paper below.
    open(numbered(100));
    EXPECT_EQ(firstLine(), 0);
    pageDownKey();
    EXPECT_EQ(firstLine(), 13);
    std::vector<LRESULT> tops{0, 13};
    for (int guard = 0; guard < 20; ++guard) {
        pageDownKey();
        if (firstLine() == tops.back()) break;
        tops.push_back(firstLine());
    }
    EXPECT_EQ(tops, (std::vector<LRESULT>{0, 13, 26, 39, 52, 65, 78, 91}));
    pageDownKey();
    EXPECT_EQ(firstLine(), 91) << "Page Down at the end does not move the text";
}

TEST_F(EditControl, ScrollingToTheTopShowsTheFirstPageAgain) {
    open(numbered(100));
    const std::vector<COLORREF> first = textOnScreen();
    pageDownKey();
    pageDownKey();
    ASSERT_EQ(firstLine(), 26);
    ASSERT_NE(textOnScreen(), first);

    EXPECT_EQ(SendMessageW(edit, WM_VSCROLL, SB_TOP, 0), 0);
    EXPECT_EQ(firstLine(), 0);
    win32::pumpMessages(machine);
    EXPECT_EQ(textOnScreen(), first);

    // The scroll bar's page and line steps move the text as the keys do.
    SendMessageW(edit, WM_VSCROLL, SB_PAGEDOWN, 0);
    EXPECT_EQ(firstLine(), 13);
    SendMessageW(edit, WM_VSCROLL, SB_LINEDOWN, 0);
    EXPECT_EQ(firstLine(), 14);
}

TEST_F(EditControl, GoesWithNotepadsWindow) {
    open(numbered(5));
    PostMessageW(window, WM_CLOSE, 0, 0);
    win32::pumpMessages(machine);
    EXPECT_TRUE(machine.programs().running().empty());
    EXPECT_FALSE(IsWindow(edit));
}

}  // namespace
