// The test's own view of an X display: finds a window, reads the screen
// and asks a window to close, as a window manager would.
#pragma once

#include <optional>
#include <string>

#include "platform/win32/pixels/Surface.h"

namespace gui_test {

struct WindowPlace {
    unsigned long id = 0;
    int x = 0, y = 0;  // on the root window
    int width = 0, height = 0;
};

class XDisplay {
public:
    // Connects to the display named (":N"); valid() tells whether it worked.
    explicit XDisplay(const std::string& name);
    ~XDisplay();
    XDisplay(const XDisplay&) = delete;
    XDisplay& operator=(const XDisplay&) = delete;

    bool valid() const { return display_ != nullptr; }
    // A mapped top-level window whose name is `title`, or ends in " - "
    // and `title` (as "notes.txt - Folivex" does for "Folivex").
    std::optional<WindowPlace> findWindow(const std::string& title);
    // The name of a window, as its title bar shows it.
    std::string windowName(unsigned long window);
    // The whole root window as a 32-bit surface (B, G, R, X; rows top-down).
    win32::pixels::Surface grab();
    // Sends WM_DELETE_WINDOW, what a close button on the title bar does.
    void requestClose(unsigned long window);

private:
    void* display_ = nullptr;
};

}  // namespace gui_test
