/*
 * Paints a message box and reduces keys, clicks and close requests to one answered_ flag. The
 * constructor registers the object as the client of a new desktop window, and the message pump
 * then calls its input handlers. Those handlers change only flags and the button's look; the
 * window stays until close() or the destructor, while the modal loop polls done(). Mouse positions
 * arrive in window coordinates, the same as the layout's parts, whereas layout_.window is on the
 * screen.
 */
#include "platform/win32/user/MessageBoxWindow.h"

#include <string_view>
#include <utility>

#include "platform/win32/Machine.h"
#include "platform/win32/gdi32.h"
#include "platform/win32/user/Desktop.h"
#include "platform/win32/user/Frame.h"
#include "platform/win32/user32.h"

namespace win32 {

namespace {

constexpr COLORREF kIconYellow = RGB(255, 255, 0);
constexpr COLORREF kBlack = RGB(0, 0, 0);

// Right and bottom are exclusive, so adjoining rectangles never both claim a point.
bool inside(const RECT& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

RECT offset(RECT r, int dx, int dy) { return RECT{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy}; }

// A yellow warning triangle with a black edge and a black "!", drawn in rows.
void drawExclamation(HDC dc, const RECT& box) {
    constexpr int kRows = 30;
    const int cx = box.left + kMessageBoxIconSize / 2;
    const int top = box.top + 1;
    for (int r = 0; r < kRows; ++r) {
        // The half width grows from 0 in the first row to 15 in the last; row 14 gives 14 * 15 /
        // 29 = 7.
        const int half = r * (kMessageBoxIconSize / 2 - 1) / (kRows - 1);
        const int y = top + r;
        // Each black row reaches one pixel further on both sides than the yellow laid over it,
        // which forms the sloping edges. The first and last rows stay black.
        fillSolid(dc, RECT{cx - half - 1, y, cx + half + 2, y + 1}, kBlack);
        if (r > 0 && r < kRows - 1) fillSolid(dc, RECT{cx - half, y, cx + half + 1, y + 1}, kIconYellow);
    }
    fillSolid(dc, RECT{cx - 1, top + 9, cx + 2, top + 21}, kBlack);
    fillSolid(dc, RECT{cx - 1, top + 23, cx + 2, top + 26}, kBlack);
}

}  // namespace

MessageBoxWindow::MessageBoxWindow(Machine& machine, std::u16string caption, MessageBoxLayout layout, bool icon)
    : machine_(machine), caption_(std::move(caption)), layout_(std::move(layout)), icon_(icon),
      font_(createMessageBoxFont(FW_NORMAL)) {
    Desktop& desk = machine_.desktop();
    // The desktop is given this object's address, one reason why the class cannot be copied.
    hwnd_ = desk.create(caption_, layout_.window, this);
    desk.raise(hwnd_, true);
    desk.activate(hwnd_);
    desk.show(hwnd_, true);
}

MessageBoxWindow::~MessageBoxWindow() {
    // The window goes first, because painting it uses the font.
    close();
    if (font_ != 0) DeleteObject(font_);
}

// The second test catches a window destroyed by other means, which would otherwise leave the modal
// loop waiting for an answer.
bool MessageBoxWindow::done() const { return answered_ || machine_.desktop().get(hwnd_) == nullptr; }

void MessageBoxWindow::close() {
    if (hwnd_ != 0) machine_.desktop().destroy(hwnd_);
    // Clearing the handle lets the destructor call this again after an explicit close().
    hwnd_ = 0;
}

bool MessageBoxWindow::accepts(const InputEvent& e) const {
    switch (e.type) {
    case InputEvent::Type::Key:
        return machine_.desktop().focus() == hwnd_;
    case InputEvent::Type::Mouse: {
        const RECT& r = layout_.window;
        // Being within the rectangle is not enough, as another window may cover the box at that
        // point.
        const bool over = inside(r, e.x, e.y) && machine_.desktop().windowAt(e.x, e.y) == hwnd_;
        if (e.mouseFlags & MOUSEEVENTF_LEFTDOWN) return over;
        // A release also passes when the box took the press. Otherwise letting go outside would
        // leave the button drawn as pressed.
        return over || machine_.input().capture == hwnd_;
    }
    case InputEvent::Type::Close:
        return true;
    }
    return false;
}

void MessageBoxWindow::paint(HDC dc, int width, int height) {
    FrameStyle frame = messageBoxFrame();
    // Asked at each paint, so the caption's colour follows the activation.
    frame.active = GetForegroundWindow() == hwnd_;
    paintFrame(dc, width, height, caption_, frame);
    if (icon_) drawExclamation(dc, layout_.icon);
    const HGDIOBJ oldFont = font_ != 0 ? SelectObject(dc, font_) : 0;
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, kBlack);
    for (std::size_t i = 0; i < layout_.lines.size(); ++i) {
        const std::u16string& line = layout_.lines[i];
        TextOutW(dc, layout_.text.left, layout_.text.top + static_cast<int>(i) * layout_.lineHeight, line.c_str(),
                 static_cast<int>(line.size()));
    }
    // Called while the body font is still selected, since the label is measured and drawn with the
    // DC's current font.
    paintButton(dc);
    if (oldFont != 0) SelectObject(dc, oldFont);
}

void MessageBoxWindow::onKey(BYTE vk, bool down) {
    if ((vk == VK_RETURN || vk == VK_ESCAPE) && down) answered_ = true;
    if (vk == VK_SPACE) {
        // Space works as a button does: pressed on the way down, answered on the way up.
        if (down) {
            setPressed(true);
        } else if (pressed_) {
            setPressed(false);
            answered_ = true;
        }
    }
}

void MessageBoxWindow::onMouse(MouseButton button, int x, int y) {
    // Only the width is needed, so the window's screen position drops out.
    const RECT closeBox = frameCloseBox(layout_.window.right - layout_.window.left, messageBoxFrame());
    if (button == MouseButton::LeftDown) {
        if (inside(layout_.button, x, y)) setPressed(true);
        closePressed_ = inside(closeBox, x, y);
    } else if (button == MouseButton::LeftUp) {
        // A release answers only over the part where the press began; sliding off before letting
        // go cancels the click. The flags are cleared after both tests, as the tests depend on
        // them.
        if (pressed_ && inside(layout_.button, x, y)) answered_ = true;
        if (closePressed_ && inside(closeBox, x, y)) answered_ = true;
        setPressed(false);
        closePressed_ = false;
    }
}

void MessageBoxWindow::onClose() { answered_ = true; }

void MessageBoxWindow::setPressed(bool pressed) {
    // An unchanged state asks for no repaint.
    if (pressed_ == pressed) return;
    pressed_ = pressed;
    machine_.desktop().invalidate(hwnd_, layout_.button);
}

void MessageBoxWindow::paintButton(HDC dc) {
    RECT b = layout_.button;
    fillSolid(dc, b, kFaceColour);
    // The default button: a black frame around the raised edge.
    const RECT frame[] = {{b.left, b.top, b.right, b.top + 1},
                          {b.left, b.bottom - 1, b.right, b.bottom},
                          {b.left, b.top, b.left + 1, b.bottom},
                          {b.right - 1, b.top, b.right, b.bottom}};
    for (const RECT& r : frame) fillSolid(dc, r, kBlack);
    const RECT edge{b.left + 1, b.top + 1, b.right - 1, b.bottom - 1};
    if (pressed_) {
        drawEdge(dc, edge, false, 1);
        // Only the label moves with this shift, down and right by one pixel; the frame and edge
        // were set from the unshifted rectangle.
        b = offset(b, 1, 1);
    } else {
        drawEdge(dc, edge, true, 2);
    }
    const std::u16string_view label = u"OK";
    SIZE size{};
    GetTextExtentPoint32W(dc, label.data(), static_cast<int>(label.size()), &size);
    TextOutW(dc, b.left + (b.right - b.left - size.cx) / 2, b.top + (b.bottom - b.top - size.cy) / 2, label.data(),
             static_cast<int>(label.size()));
}

}  // namespace win32
