// The machine's record of a window, kept by the desktop.
#pragma once

#include <string>
#include <vector>

#include "platform/win32/ObjectTable.h"
#include "platform/win32/pixels/Surface.h"
#include "platform/win32/types/BaseTypes.h"
#include "platform/win32/types/GdiTypes.h"
#include "platform/win32/user/WindowClient.h"

namespace win32 {

class Window : public Object {
public:
    static constexpr ObjectKind kKind = ObjectKind::Window;
    Window() : Object(kKind) {}

    HWND handle = 0;
    HWND parent = 0;  // 0 for a top-level window
    std::vector<HWND> children;
    std::u16string title;
    std::u16string className;
    RECT rect{};  // screen pixels; a child's in its parent's window coordinates
    bool topmost = false;
    bool visible = false;
    WindowClient* client = nullptr;  // not owned
    pixels::Surface backing;         // the window's last painted picture
    bool dirty = true;
    pixels::Rect damage;  // window coordinates; what must reach the screen at the next paint
    // Screen pixels of the last painting that are not on the screen yet:
    // they go there before anything looks at or draws on them.
    pixels::Rect unshown;
    // Pixels set on the screen over `unshown` since, in order: they are set
    // again once it is shown.
    struct ScreenPixel {
        int x, y;
        COLORREF colour;
    };
    std::vector<ScreenPixel> drawnOver;

    int width() const { return rect.right - rect.left; }
    int height() const { return rect.bottom - rect.top; }
    pixels::Rect screenRect() const { return pixels::Rect{rect.left, rect.top, rect.right, rect.bottom}; }
};

}  // namespace win32
