// Walking the z-order: top-level windows among themselves, a window's
// children among theirs.
#include <algorithm>
#include <vector>

#include "platform/win32/Machine.h"
#include "platform/win32/kernel32.h"
#include "platform/win32/user/Desktop.h"
#include "platform/win32/user/NamedWindow.h"
#include "platform/win32/user32.h"

using namespace win32;

namespace {

// The children of parent, top first; nullptr stands for the desktop, whose
// children are the top-level windows (kept bottom to top).
std::vector<HWND> topFirst(const Desktop& desk, const Window* parent) {
    if (parent == nullptr) return {desk.zOrder().rbegin(), desk.zOrder().rend()};
    return parent->children;
}

}  // namespace

extern "C" {

HWND GetTopWindow(HWND window) {
    Machine* m = Machine::current();
    if (m == nullptr) return 0;
    return GetWindow(window == 0 ? m->desktop().desktopWindow() : window, GW_CHILD);
}

HWND GetWindow(HWND window, UINT command) {
    const auto named = namedWindow(window);
    if (!named) return 0;
    const Desktop& desk = named->desk;
    const Window* w = named->window;
    const bool isDesktop = named->isDesktop();
    if (command == GW_CHILD) {
        const std::vector<HWND> children = topFirst(desk, w);
        return children.empty() ? 0 : children.front();
    }
    // The desktop window stands alone.
    if (isDesktop) return 0;
    const std::vector<HWND> siblings = topFirst(desk, desk.window(w->parent));
    const auto at = std::find(siblings.begin(), siblings.end(), window);
    if (at == siblings.end()) return 0;
    switch (command) {
    case GW_HWNDFIRST:
        return siblings.front();
    case GW_HWNDLAST:
        return siblings.back();
    case GW_HWNDNEXT:
        return at + 1 == siblings.end() ? 0 : *(at + 1);
    case GW_HWNDPREV:
        return at == siblings.begin() ? 0 : *(at - 1);
    default:
        return 0;
    }
}

}  // extern "C"
