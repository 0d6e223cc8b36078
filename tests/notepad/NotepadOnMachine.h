// A machine with Notepad showing a document, pinned topmost where a test
// wants it, and the keys a test presses in it.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/notepad/NotepadWindow.h"
#include "platform/win32/user/MessagePump.h"
#include "platform/win32/user32.h"
#include "tests/win32/MachineTest.h"

namespace notepadtest {

class NotepadOnMachine : public win32test::MachineTest {
protected:
    // Opens `text` as C:\Work\book.txt in a Notepad window at 10, 10 of
    // width x height; `window` is that window afterwards.
    void openBook(const std::string& text, int width, int height) {
        dir.write("book.txt", text);
        notepad::installNotepad(machine);
        ASSERT_GT(WinExec("notepad C:\\Work\\book.txt", SW_SHOWNORMAL), 31u);
        window = FindWindowA(nullptr, ansi(u"BOOK.TXT - Блокнот").c_str());
        ASSERT_NE(window, 0u);
        SetWindowPos(window, HWND_TOPMOST, 10, 10, width, height, 0);
        win32::pumpMessages(machine);
    }

    // A key pressed and let go, and the messages it brings handled.
    void press(BYTE key) {
        keybd_event(key, 0, 0, 0);
        keybd_event(key, 0, KEYEVENTF_KEYUP, 0);
        win32::pumpMessages(machine);
    }

    HWND window = 0;
};

}  // namespace notepadtest
