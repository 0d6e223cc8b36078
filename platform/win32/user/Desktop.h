// The screen and the windows on it. There is no compositor: a window paints
// into the screen when it is shown, moved or repainted, so pixels drawn
// straight onto the screen stay until a window paints over them. A window's
// repainting reaches the screen when the screen is next used where it lies
// (or a window is shown, moved, restacked or destroyed), as if it had gone
// there at once; a repainting of the same area before that takes its place.
// Only the machine's own code uses it: programs go through user32, front
// ends through Screen.h.
#pragma once

#include <vector>

#include "platform/win32/Screen.h"
#include "platform/win32/pixels/Surface.h"
#include "platform/win32/types/GdiTypes.h"
#include "platform/win32/user/Window.h"

namespace win32 {

class ObjectTable;

class Desktop {
public:
    static constexpr int kScreenWidth = win32::kScreenWidth;
    static constexpr int kScreenHeight = win32::kScreenHeight;
    static constexpr int kLargestScreen = win32::kLargestScreen;
    static constexpr COLORREF kBackground = kDesktopColour;

    explicit Desktop(ObjectTable& objects);

    // The screen as every window painted it.
    pixels::Surface& screen();
    // The same, sure only of the pixels in `area`, which a call is to read
    // or draw on.
    pixels::Surface& screenAt(const pixels::Rect& area);
    pixels::Rect screenBounds() const { return screen_.bounds(); }
    // The picture of a window that a call is to read or draw on; nullptr
    // for no such window.
    pixels::Surface* backingOf(HWND window);
    // Sets one screen pixel, as SetPixel on a screen DC does; (x, y) lies
    // inside screenBounds().
    void setScreenPixel(int x, int y, COLORREF colour);
    // Copies the screen pixels of `from` (inside the screen) to (x, y) of a
    // 24- or 32-bit surface other than the screen, as they are, where one
    // window's painting is not shown yet (and no window lies above it
    // there) without showing it: from that painting, with the pixels set on
    // the screen over it. False, with nothing copied, for any other case.
    bool copyUnshown(pixels::Surface& dst, int x, int y, const pixels::Rect& from) const;
    // Makes the screen at least width x height (up to kLargestScreen each
    // way), as a larger monitor would be; what was shown stays where it was.
    void growScreen(int width, int height);
    HWND desktopWindow() const { return desktop_; }

    HWND create(std::u16string title, const RECT& rect, WindowClient* client);
    // A child window: it has no place in the z-order and no picture of its
    // own (its parent draws it), and goes when its parent goes. rect is in
    // the parent's window coordinates.
    HWND createChild(HWND parent, std::u16string className, const RECT& rect, WindowClient* client);
    void destroy(HWND window);
    // A top-level window, or nullptr.
    Window* get(HWND window) const;
    // A top-level or a child window, or nullptr.
    Window* window(HWND window) const;

    void show(HWND window, bool visible);
    // Moves and sizes; the uncovered area is repainted from the windows below.
    void move(HWND window, const RECT& rect);
    // Puts the window at the top of its band (normal or top-most).
    void raise(HWND window, bool topmost);
    void activate(HWND window);
    HWND active() const { return active_; }
    HWND focus() const { return focus_; }

    void invalidate(HWND window);
    // Only part of the window changed (window coordinates).
    void invalidate(HWND window, const RECT& area);
    // Puts the window's current picture on the screen without repainting it.
    void present(HWND window);
    // Paints every window whose picture changed, bottom to top.
    void paintPending();
    // Paints this one window now if part of it waits to be painted.
    void paintNow(HWND window);

    // Top-most visible window under a screen point, or 0.
    HWND windowAt(int x, int y) const;
    // Bottom to top.
    const std::vector<HWND>& zOrder() const { return order_; }
    HWND findByTitle(std::u16string_view title) const;

private:
    void repaintArea(const pixels::Rect& area);
    void paintInto(Window& w);
    void composeVisible(Window& w, const pixels::Rect& limit);
    // Puts on the screen what windows painted and did not show yet: all of
    // it, what lies in `area`, or one window's.
    void showPainted();
    void showPaintedIn(const pixels::Rect& area);
    void showPainted(Window& w);
    void restack(HWND window);

    ObjectTable& objects_;
    pixels::Surface screen_;
    // The windows with an unshown area, and a rectangle that holds all of
    // them (and may hold more): the screen used elsewhere costs no look at
    // the windows. Every change of windows shows them first, so none goes
    // while it is here.
    std::vector<Window*> unshownWindows_;
    pixels::Rect unshownBounds_;
    HWND desktop_ = 0;
    std::vector<HWND> order_;
    HWND active_ = 0;
    HWND focus_ = 0;
};

}  // namespace win32
