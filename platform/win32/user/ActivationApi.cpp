// Making a window the active one from a program, as a click does from the user.
#include "platform/win32/Machine.h"
#include "platform/win32/kernel32.h"
#include "platform/win32/user/Desktop.h"
#include "platform/win32/user32.h"

using namespace win32;

extern "C" {

HWND SetActiveWindow(HWND window) {
    Machine* m = Machine::current();
    if (m == nullptr) return 0;
    Desktop& desk = m->desktop();
    const Window* w = desk.get(window);
    if (w == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    const HWND previous = desk.active();
    desk.raise(window, w->topmost);
    desk.activate(window);
    return previous;
}

}  // extern "C"
