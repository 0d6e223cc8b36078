// The window a user32 call names: the desktop window or a live window of
// the current machine.
#pragma once

#include <optional>

#include "platform/win32/Machine.h"
#include "platform/win32/kernel32.h"
#include "platform/win32/user/Desktop.h"

namespace win32 {

struct NamedWindow {
    const Desktop& desk;
    const Window* window;  // nullptr for the desktop window
    bool isDesktop() const { return window == nullptr; }
};

// Nothing, with ERROR_INVALID_WINDOW_HANDLE set when the handle names no
// window, and without a machine.
inline std::optional<NamedWindow> namedWindow(HWND handle) {
    Machine* m = Machine::current();
    if (m == nullptr) return std::nullopt;
    const Desktop& desk = m->desktop();
    if (handle == desk.desktopWindow()) return NamedWindow{desk, nullptr};
    const Window* w = desk.window(handle);
    if (w == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return std::nullopt;
    }
    return NamedWindow{desk, w};
}

}  // namespace win32
