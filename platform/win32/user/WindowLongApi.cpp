// A window's styles, read back from what the machine keeps of it.
#include "platform/win32/Machine.h"
#include "platform/win32/kernel32.h"
#include "platform/win32/user/Desktop.h"
#include "platform/win32/user/NamedWindow.h"
#include "platform/win32/user32.h"

using namespace win32;

extern "C" {

LONG GetWindowLongW(HWND window, int index) {
    const auto named = namedWindow(window);
    if (!named) return 0;
    const Window* w = named->window;
    const bool isDesktop = named->isDesktop();
    DWORD bits = 0;
    if (index == GWL_STYLE) {
        if (isDesktop || w->visible) bits |= WS_VISIBLE;
        if (!isDesktop && w->parent != 0) bits |= WS_CHILD;
    } else if (index == GWL_EXSTYLE) {
        if (!isDesktop && w->topmost) bits |= WS_EX_TOPMOST;
    } else {
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
    }
    // The style bits as Windows hands them back: a LONG holding the DWORD's bits.
    return static_cast<LONG>(bits);
}

}  // extern "C"
