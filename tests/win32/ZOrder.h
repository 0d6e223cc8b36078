// The machine's top-level windows as a program walks them.
#pragma once

#include <vector>

#include "platform/win32/user32.h"

namespace win32test {

// Top to bottom, hidden ones included.
inline std::vector<HWND> topLevelWindows() {
    std::vector<HWND> order;
    for (HWND h = GetTopWindow(0); h != 0; h = GetWindow(h, GW_HWNDNEXT)) order.push_back(h);
    return order;
}

}  // namespace win32test
