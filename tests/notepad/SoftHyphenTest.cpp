// A soft hyphen as Notepad draws it: nothing mid-line, "-" where the line breaks at it.
#include <gtest/gtest.h>

#include "platform/notepad/NotepadWindow.h"
#include "platform/win32/Screen.h"
#include "platform/win32/kernel/ProgramTable.h"
#include "platform/win32/kernel32.h"
#include "platform/win32/pixels/Surface.h"
#include "platform/win32/types/GdiTypes.h"
#include "platform/win32/user/MessagePump.h"
#include "platform/win32/user32.h"
#include "tests/win32/MachineTest.h"

namespace {

class SoftHyphen : public win32test::MachineTest {
protected:
    // Shows the text in Notepad placed as the capture run places it; the pitch of its lines.
    int show(const std::string& text) {
        dir.write("book.txt", text);
        notepad::installNotepad(machine);
        EXPECT_GT(WinExec("notepad C:\\Work\\book.txt", SW_SHOWNORMAL), 31u);
        const HWND window = FindWindowA(nullptr, ansi(u"BOOK.TXT - Блокнот").c_str());
        SetWindowPos(window, HWND_TOPMOST, 10, 10, 348, 298, 0);
        win32::pumpMessages(machine);
        for (const auto& p : machine.programs().running())
            if (auto* n = dynamic_cast<const notepad::NotepadProgram*>(p.get())) {
                top = 60 + n->geometry().topMargin;
                return n->geometry().pitch;
            }
        return 0;
    }

    int top = 60;  // the screen row of the first line's cell

    // The screen's pixels of text line `index`.
    std::vector<COLORREF> line(int index, int pitch) const {
        std::vector<COLORREF> pixels;
        for (int y = top + index * pitch; y < top + (index + 1) * pitch; ++y)
            for (int x = 15; x < 10 + 348 - 25; ++x) pixels.push_back(win32::screenOf(machine).pixel(x, y));
        return pixels;
    }
};

TEST_F(SoftHyphen, MidLineItDrawsNothing) {
    const int pitch = show("information technology\ninfor\xC2\xADmation tech\xC2\xADnology\ninfor-mation\n");
    ASSERT_GT(pitch, 0);
    EXPECT_EQ(line(0, pitch), line(1, pitch));
    EXPECT_NE(line(0, pitch), line(2, pitch));  // a hyphen that is drawn shows
}

TEST_F(SoftHyphen, AtALinesEndItShowsAsAHyphen) {
    // More than a line of text: the line breaks at the last soft hyphen that fits.
    std::string word = "abcdefgh";
    std::string text;
    for (int i = 0; i < 12; ++i) text += word + "\xC2\xAD";
    text += "\n";
    const int pitch = show(text);
    ASSERT_GT(pitch, 0);
    const notepad::NotepadProgram* shown = nullptr;
    for (const auto& p : machine.programs().running())
        if (auto* n = dynamic_cast<const notepad::NotepadProgram*>(p.get())) shown = n;
    ASSERT_NE(shown, nullptr);
    const auto& lines = shown->view()->visibleLines();
    ASSERT_GE(lines.size(), 2u);
    std::u16string first;
    for (const auto& run : lines[0].runs) first += run.text;
    ASSERT_GT(first.size(), 9u);
    EXPECT_EQ(first.back(), u'-');
    EXPECT_EQ(first.size() % 8, 1u) << "the break comes after a whole \"abcdefgh\"";
    EXPECT_EQ(first.find(u'\u00AD'), std::u16string::npos);
}

}  // namespace
