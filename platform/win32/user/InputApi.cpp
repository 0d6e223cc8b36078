// Synthesised input: it waits in the machine's queue until messages are pumped.
#include <algorithm>

#include "platform/win32/Machine.h"
#include "platform/win32/user/Desktop.h"
#include "platform/win32/user/InputQueue.h"
#include "platform/win32/user32.h"

using namespace win32;

extern "C" {

void keybd_event(BYTE vk, BYTE /*scan*/, DWORD flags, ULONG_PTR /*extra*/) {
    Machine* m = Machine::current();
    if (m == nullptr) return;
    InputEvent e;
    e.type = InputEvent::Type::Key;
    e.vk = vk;
    // A call without KEYEVENTF_KEYUP counts as a press.
    e.down = (flags & KEYEVENTF_KEYUP) == 0;
    m->input().push(e);
}

// The move is applied before the buttons are looked at, so one call that carries both clicks at
// the new position. A move alone changes the cursor and queues nothing.
void mouse_event(DWORD flags, DWORD dx, DWORD dy, DWORD /*data*/, ULONG_PTR /*extra*/) {
    Machine* m = Machine::current();
    if (m == nullptr) return;
    InputQueue& q = m->input();
    if (flags & MOUSEEVENTF_MOVE) {
        if (flags & MOUSEEVENTF_ABSOLUTE) {
            // Absolute coordinates are normalised to 0..65535 across the screen.
            q.cursor.x = static_cast<LONG>((static_cast<long long>(dx) * m->desktop().screenBounds().width()) / 65536);
            // On a screen 480 high, 32768 maps to 240 and 65535 to 479. The product is formed in
            // 64 bits because it can exceed 32.
            q.cursor.y = static_cast<LONG>((static_cast<long long>(dy) * m->desktop().screenBounds().height()) / 65536);
        } else {
            // The unsigned parameters carry signed distances: 0xFFFFFFFF means one pixel left.
            q.cursor.x += static_cast<LONG>(static_cast<std::int32_t>(dx));
            q.cursor.y += static_cast<LONG>(static_cast<std::int32_t>(dy));
        }
        q.cursor.x = std::clamp<LONG>(q.cursor.x, 0, m->desktop().screenBounds().width() - 1);
        q.cursor.y = std::clamp<LONG>(q.cursor.y, 0, m->desktop().screenBounds().height() - 1);
    }
    // Down is queued ahead of up, so both flags in one call make a complete click.
    for (DWORD button : {MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP}) {
        if (!(flags & button)) continue;
        InputEvent e;
        e.type = InputEvent::Type::Mouse;
        e.mouseFlags = button;
        // The position is copied into the event, so moving the cursor before the next pump does
        // not move the click.
        e.x = q.cursor.x;
        e.y = q.cursor.y;
        q.push(e);
    }
}

BOOL SetCursorPos(int x, int y) {
    Machine* m = Machine::current();
    if (m == nullptr) return FALSE;
    m->input().cursor.x = std::clamp(x, 0, m->desktop().screenBounds().width() - 1);
    m->input().cursor.y = std::clamp(y, 0, m->desktop().screenBounds().height() - 1);
    return TRUE;
}

BOOL GetCursorPos(POINT* point) {
    Machine* m = Machine::current();
    if (m == nullptr || point == nullptr) return FALSE;
    *point = m->input().cursor;
    return TRUE;
}

// Only WM_CLOSE for a handle the desktop knows is queued; anything else returns FALSE. The pump
// looks the window up again, so one destroyed in the meantime is skipped.
BOOL PostMessageW(HWND window, UINT message, WPARAM /*wParam*/, LPARAM /*lParam*/) {
    Machine* m = Machine::current();
    if (m == nullptr || m->desktop().get(window) == nullptr || message != WM_CLOSE) return FALSE;
    InputEvent e;
    e.type = InputEvent::Type::Close;
    e.window = window;
    m->input().push(e);
    return TRUE;
}

}  // extern "C"
