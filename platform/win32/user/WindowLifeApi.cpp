// Making, showing and destroying windows.
#include <string>

#include "platform/win32/Machine.h"
#include "platform/win32/kernel32.h"
#include "platform/win32/user/Desktop.h"
#include "platform/win32/user32.h"

using namespace win32;

extern "C" {

HWND CreateWindowExW(DWORD /*exStyle*/, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU /*menu*/, HINSTANCE /*instance*/, LPVOID param) {
    Machine* m = Machine::current();
    if (m == nullptr) return 0;
    Desktop& desk = m->desktop();
    // The void pointer is cast straight back to WindowClient, so the caller must convert to
    // WindowClient* before passing it; a derived pointer passed directly may have another address.
    auto* client = static_cast<WindowClient*>(param);
    const RECT rect{x, y, x + width, y + height};
    const std::u16string cls = className != nullptr ? std::u16string(className) : std::u16string();
    const std::u16string title = windowName != nullptr ? std::u16string(windowName) : std::u16string();
    if (style & WS_CHILD) {
        const HWND child = desk.createChild(parent, cls, rect, client);
        if (child == 0) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
        // createChild takes the class name but no title, so the title is stored afterwards.
        desk.window(child)->title = title;
        return child;
    }
    const HWND h = desk.create(title, rect, client);
    // create takes the title but no class name. It is filled in before ShowWindow, so the record
    // is complete when the window is shown and activated.
    desk.get(h)->className = cls;
    if (style & WS_VISIBLE) ShowWindow(h, SW_SHOWNORMAL);
    return h;
}

BOOL ShowWindow(HWND window, int command) {
    Machine* m = Machine::current();
    const Window* w = m == nullptr ? nullptr : m->desktop().get(window);
    if (w == nullptr) return FALSE;
    // Read before show() is called, since the result tells the state before this command.
    const BOOL wasVisible = w->visible ? TRUE : FALSE;
    Desktop& desk = m->desktop();
    if (command == SW_HIDE) {
        desk.show(window, false);
        return wasVisible;
    }
    desk.show(window, true);
    if (command != SW_SHOWNOACTIVATE && command != SW_SHOWMINNOACTIVE) desk.activate(window);
    return wasVisible;
}

BOOL DestroyWindow(HWND window) {
    Machine* m = Machine::current();
    // Looked up with window(), as the handles from createChild are, so a child can be destroyed by
    // itself.
    if (m == nullptr || m->desktop().window(window) == nullptr) return FALSE;
    m->desktop().destroy(window);
    return TRUE;
}

}  // extern "C"
