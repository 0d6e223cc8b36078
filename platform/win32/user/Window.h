// Top-level windows of the emulated desktop.
#pragma once

#include <string>
#include <vector>

#include "platform/win32/ObjectTable.h"
#include "platform/win32/Types.h"
#include "platform/win32/pixels/Surface.h"

namespace win32 {

enum class MouseButton { LeftDown, LeftUp, Move };

// What a window's owner does with the window's events. Every call comes from
// the machine's message pump on the one thread.
class WindowClient {
public:
    virtual ~WindowClient() = default;
    // Draws the whole window, frame included, into dc (window coordinates,
    // size of the window rectangle).
    virtual void paint(HDC dc, int width, int height) = 0;
    // Repaints at least `damage` (window coordinates) of a picture painted
    // before; windows that can do less than a whole repaint override it.
    virtual void paintDamage(HDC dc, int width, int height, const RECT& /*damage*/) { paint(dc, width, height); }
    virtual void onKey(BYTE /*vk*/, bool /*down*/) {}
    // Window coordinates.
    virtual void onMouse(MouseButton /*button*/, int /*x*/, int /*y*/) {}
    // The user or the system asks the window to close.
    virtual void onClose() {}
    virtual void onResize(int /*width*/, int /*height*/) {}
    // A message sent with SendMessage; what the window does not answer gives 0.
    virtual LRESULT onMessage(UINT /*message*/, WPARAM /*wParam*/, LPARAM /*lParam*/) { return 0; }
};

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

    int width() const { return rect.right - rect.left; }
    int height() const { return rect.bottom - rect.top; }
    pixels::Rect screenRect() const { return pixels::Rect{rect.left, rect.top, rect.right, rect.bottom}; }
};

}  // namespace win32
