// The object a program draws its window with, handed to CreateWindowExW.
#pragma once

#include "platform/win32/types/BaseTypes.h"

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

}  // namespace win32
