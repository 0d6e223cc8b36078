// Messages sent to a window: handed to its own handler at once, on the
// caller's thread, as SendMessage does within one thread.
#include "platform/win32/Machine.h"
#include "platform/win32/kernel32.h"
#include "platform/win32/user/Desktop.h"
#include "platform/win32/user32.h"

using namespace win32;

namespace {

LRESULT sendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Machine* m = Machine::current();
    if (m == nullptr) return 0;
    if (window == m->desktop().desktopWindow()) return 0;
    Window* w = m->desktop().window(window);
    if (w == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    if (w->client == nullptr) return 0;
    if (message == WM_CLOSE) {
        w->client->onClose();
        return 0;
    }
    return w->client->onMessage(message, wParam, lParam);
}

}  // namespace

extern "C" {

LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return sendMessage(window, message, wParam, lParam);
}

LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return sendMessage(window, message, wParam, lParam);
}

}  // extern "C"
