// Finding, placing, measuring and painting windows.
#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/win32/Machine.h"
#include "platform/win32/files/DriveTable.h"
#include "platform/win32/kernel/CodePage.h"
#include "platform/win32/kernel32.h"
#include "platform/win32/user/Desktop.h"
#include "platform/win32/user32.h"

using namespace win32;

namespace {

// Gives null both without a current machine and for a handle the desktop does not know, so callers
// need only one test.
Window* windowOf(HWND h) {
    Machine* m = Machine::current();
    return m == nullptr ? nullptr : m->desktop().get(h);
}

}  // namespace

extern "C" {

HWND GetDesktopWindow() {
    Machine* m = Machine::current();
    return m == nullptr ? 0 : m->desktop().desktopWindow();
}

HWND FindWindowA(LPCSTR className, LPCSTR title) { return FindWindowExA(0, 0, className, title); }

// Collects the candidates in search order first, then returns the first one after childAfter that
// matches both names. Names are converted from the machine's ANSI code page and compared without
// regard to case.
HWND FindWindowExA(HWND parent, HWND childAfter, LPCSTR className, LPCSTR title) {
    Machine* m = Machine::current();
    if (m == nullptr) return 0;
    Desktop& desk = m->desktop();
    std::vector<HWND> candidates;
    if (parent == 0 || parent == desk.desktopWindow()) {
        // The z-order is kept bottom to top; reversed, the first match is the topmost one.
        candidates.assign(desk.zOrder().rbegin(), desk.zOrder().rend());
    } else if (const Window* p = desk.window(parent)) {
        candidates = p->children;
    } else {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    auto from = candidates.begin();
    if (childAfter != 0) {
        from = std::find(candidates.begin(), candidates.end(), childAfter);
        if (from == candidates.end()) return 0;
        // Stepping past childAfter lets a caller pass the last match back in and get the next one
        // rather than the same one again.
        ++from;
    }
    // A null name matches every window. The tests below go by the pointer, so the empty string
    // made here for null is never compared.
    const std::u16string cls = className ? m->codePage().fromAnsi(className) : std::u16string();
    const std::u16string want = title ? m->codePage().fromAnsi(title) : std::u16string();
    for (auto it = from; it != candidates.end(); ++it) {
        const Window* w = desk.window(*it);
        if (w == nullptr) continue;
        if (className != nullptr && !namesEqualIgnoreCase(w->className, cls)) continue;
        if (title != nullptr && !namesEqualIgnoreCase(w->title, want)) continue;
        return *it;
    }
    return 0;
}

// Children and top-level windows take separate paths. For a child only the stored rectangle
// changes; z-order, show and activation flags are not looked at. For a top-level window the order
// is z-order, rectangle, visibility, activation.
BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags) {
    Machine* m = Machine::current();
    if (m == nullptr) return FALSE;
    if (Window* child = m->desktop().window(window); child != nullptr && child->parent != 0) {
        // A child only moves and sizes within its parent, which draws it.
        if (!(flags & SWP_NOMOVE)) {
            // Right and bottom come first because width() and height() read the old left and top.
            // With left 10, right 50 and x 30, right becomes 30 + 40 = 70; setting left first
            // would shrink the width to 20.
            child->rect.right = x + child->width();
            child->rect.bottom = y + child->height();
            child->rect.left = x;
            child->rect.top = y;
        }
        // Runs after the move, so the size is measured from the new corner. Negative sizes become
        // 0.
        if (!(flags & SWP_NOSIZE)) {
            child->rect.right = child->rect.left + std::max(width, 0);
            child->rect.bottom = child->rect.top + std::max(height, 0);
        }
        return TRUE;
    }
    Window* w = windowOf(window);
    if (w == nullptr) return FALSE;
    Desktop& desk = m->desktop();
    if (!(flags & SWP_NOZORDER)) {
        if (insertAfter == HWND_TOPMOST) {
            desk.raise(window, true);
        } else if (insertAfter == HWND_NOTOPMOST) {
            desk.raise(window, false);
        } else if (insertAfter == HWND_TOP) {
            // Passing the window's own topmost flag raises it without changing its band.
            desk.raise(window, w->topmost);
        }
    }
    if (!(flags & SWP_NOMOVE) || !(flags & SWP_NOSIZE)) {
        // Works on a copy, so the desktop gets the final rectangle in one call, while the window's
        // record still holds the old one.
        RECT r = w->rect;
        if (!(flags & SWP_NOMOVE)) {
            r.right = x + (r.right - r.left);
            r.bottom = y + (r.bottom - r.top);
            r.left = x;
            r.top = y;
        }
        if (!(flags & SWP_NOSIZE)) {
            r.right = r.left + std::max(width, 0);
            r.bottom = r.top + std::max(height, 0);
        }
        desk.move(window, r);
    }
    if (flags & SWP_SHOWWINDOW) desk.show(window, true);
    if (flags & SWP_HIDEWINDOW) desk.show(window, false);
    // Activation is the default: even a plain move activates the window unless SWP_NOACTIVATE is
    // given.
    if (!(flags & SWP_NOACTIVATE)) desk.activate(window);
    return TRUE;
}

BOOL GetWindowRect(HWND window, RECT* rect) {
    Machine* m = Machine::current();
    if (m == nullptr || rect == nullptr) return FALSE;
    if (window == m->desktop().desktopWindow()) {
        *rect = RECT{0, 0, m->desktop().screenBounds().width(), m->desktop().screenBounds().height()};
        return TRUE;
    }
    const Window* w = m->desktop().window(window);
    if (w == nullptr) return FALSE;
    *rect = w->rect;
    // A child's rectangle is kept in its parent's window coordinates.
    for (const Window* p = m->desktop().window(w->parent); p != nullptr; p = m->desktop().window(p->parent)) {
        // Both corners shift by the parent's left and top, so the size stays the same. A child at
        // left 10, right 50 in a parent at left 200 comes out as 210 to 250.
        rect->left += p->rect.left;
        rect->top += p->rect.top;
        rect->right += p->rect.left;
        rect->bottom += p->rect.top;
    }
    return TRUE;
}

BOOL IsWindow(HWND window) {
    Machine* m = Machine::current();
    return m != nullptr && (window == m->desktop().desktopWindow() || m->desktop().window(window) != nullptr);
}

BOOL UpdateWindow(HWND window) {
    Machine* m = Machine::current();
    const Window* w = m == nullptr ? nullptr : m->desktop().window(window);
    if (w == nullptr) return FALSE;
    // A child is drawn by the top-level window it lies in.
    while (w->parent != 0) w = m->desktop().window(w->parent);
    m->desktop().paintNow(w->handle);
    return TRUE;
}

BOOL InvalidateRect(HWND window, const RECT* rect, BOOL /*erase*/) {
    Machine* m = Machine::current();
    // This also covers a missing machine, so m is not null below.
    if (windowOf(window) == nullptr) return FALSE;
    if (rect == nullptr)
        m->desktop().invalidate(window);
    else
        m->desktop().invalidate(window, *rect);
    return TRUE;
}

BOOL GetClientRect(HWND window, RECT* rect) {
    Machine* m = Machine::current();
    if (m == nullptr || rect == nullptr) return FALSE;
    RECT outer{};
    // Goes through GetWindowRect so that the desktop and child windows are answered too; the
    // screen offsets cancel out in the subtraction.
    if (!GetWindowRect(window, &outer)) return FALSE;
    *rect = RECT{0, 0, outer.right - outer.left, outer.bottom - outer.top};
    return TRUE;
}

HWND GetForegroundWindow() {
    Machine* m = Machine::current();
    return m == nullptr ? 0 : m->desktop().active();
}

HWND GetFocus() {
    Machine* m = Machine::current();
    return m == nullptr ? 0 : m->desktop().focus();
}

// The title is converted before it is cut, so size and the result count bytes of the ANSI text.
// One byte is kept for the terminator: size 5 with an 8-byte title copies 4 bytes, ends at text[4]
// and returns 4.
int GetWindowTextA(HWND window, LPSTR text, int size) {
    Machine* m = Machine::current();
    Window* w = windowOf(window);
    if (m == nullptr || w == nullptr || text == nullptr || size <= 0) return 0;
    const std::string ansi = m->codePage().toAnsi(w->title);
    const int n = std::min(static_cast<int>(ansi.size()), size - 1);
    std::memcpy(text, ansi.data(), static_cast<std::size_t>(n));
    text[n] = '\0';
    return n;
}

int GetWindowTextW(HWND window, LPWSTR text, int size) {
    const Window* w = windowOf(window);
    if (w == nullptr || text == nullptr || size <= 0) return 0;
    // Counts UTF-16 units, with one kept for the terminator; size 1 therefore gives an empty
    // string and 0.
    const int n = std::min(static_cast<int>(w->title.size()), size - 1);
    std::copy_n(w->title.data(), n, text);
    text[n] = u'\0';
    return n;
}

// The terminator is not counted, so a buffer for GetWindowTextW needs one unit more than this.
int GetWindowTextLengthW(HWND window) {
    const Window* w = windowOf(window);
    return w == nullptr ? 0 : static_cast<int>(w->title.size());
}

}  // extern "C"
