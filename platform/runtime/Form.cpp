/*
 * Runs a form from loading to destruction and passes painting and mouse input on to its controls.
 * Show raises the load event before the window exists, then builds the icon and the window. Unload
 * can be cancelled by its event, and destruction waits until the outermost running event has
 * ended, which eventDepth_ and destroyPending_ keep track of. Control positions are relative to
 * the client area, so drawing, invalidating and hit testing shift by the frame's client origin.
 */
#include "platform/runtime/Form.h"

#include "platform/runtime/IconFile.h"
#include "platform/win32/Machine.h"
#include "platform/win32/gdi32.h"
#include "platform/win32/user32.h"

namespace runtime {

namespace {

HBITMAP loadIcon(std::span<const unsigned char> data) {
    // The decoded rows carry no alpha, so transparency is settled here against the active caption
    // colour.
    const std::optional<ImageData> img = decodeIcon(data, win32::kActiveCaptionColour);
    if (!img) return 0;  // a window without its icon still works
    const HDC screen = GetDC(0);
    const HBITMAP bm = CreateCompatibleBitmap(screen, img->width, img->height);
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = img->width;
    // A positive height declares bottom-up rows, the order decodeIcon writes.
    bi.bmiHeader.biHeight = img->height;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 24;
    SetDIBits(screen, bm, 0, static_cast<UINT>(img->height), img->bgr.data(), &bi, DIB_RGB_COLORS);
    ReleaseDC(0, screen);
    return bm;
}

}  // namespace

Form::Form(FormLayout layout) : layout_(std::move(layout)) {
    frame_.border = 3;
    frame_.captionHeight = 18;
    frame_.minMaxBoxes = false;
}

Form::~Form() {
    // The window goes before the controls, since it was given this form as its client. Without a
    // current machine, the window and icon calls are skipped.
    if (hwnd_ != 0 && win32::Machine::current() != nullptr) DestroyWindow(hwnd_);
    controls_.clear();
    if (icon_ != 0 && win32::Machine::current() != nullptr) DeleteObject(icon_);
}

POINT Form::clientOrigin() const { return POINT{layout_.clientLeft, layout_.clientTop}; }

RECT Form::windowRect() const {
    // A 200 × 150 client at (100, 100) with border 3 and caption 18 gives left 97, top 79, right
    // 303, bottom 253.
    return RECT{layout_.clientLeft - frame_.border, layout_.clientTop - frame_.border - frame_.captionHeight,
                layout_.clientLeft + layout_.clientWidth + frame_.border,
                layout_.clientTop + layout_.clientHeight + frame_.border};
}

void Form::Show() {
    if (hwnd_ != 0 || unloaded_) return;
    raiseEvent([&] { Form_Load(); });
    // Form_Load may have called Unload; the pending destruction then ran as the event ended, and
    // no window is to be made.
    if (unloaded_) return;
    icon_ = loadIcon(layout_.iconData);
    frame_.icon = icon_;
    const RECT r = windowRect();
    hwnd_ = CreateWindowExW(0, nullptr, layout_.caption.c_str(), 0, r.left, r.top, r.right - r.left, r.bottom - r.top,
                            0, 0, 0, static_cast<win32::WindowClient*>(this));
    ShowWindow(hwnd_, SW_SHOWNORMAL);
}

void Form::Unload() {
    // unloading_ stops a second Unload from inside Form_Unload; it is cleared again only when the
    // event cancels.
    if (unloading_ || unloaded_) return;
    unloading_ = true;
    int cancel = 0;
    raiseEvent([&] { Form_Unload(cancel); });
    if (cancel != 0) {
        unloading_ = false;
        return;
    }
    // A form closed from inside one of its own events goes when that event ends.
    if (eventDepth_ > 0) {
        destroyPending_ = true;
    } else {
        destroyWindow();
    }
}

void Form::destroyWindow() {
    destroyPending_ = false;
    // hwnd_ is still 0 when the form was unloaded during Form_Load; the form counts as unloaded
    // all the same, and Show will not open it again.
    if (hwnd_ != 0) DestroyWindow(hwnd_);
    hwnd_ = 0;
    unloaded_ = true;
}

void Form::controlChanged(const Control& control) {
    if (hwnd_ == 0) return;
    // Just the left and top of this rectangle are used, so no window size is passed.
    const RECT client = win32::frameClientRect(0, 0, frame_);
    const int x = client.left + control.left();
    const int y = client.top + control.top();
    const RECT area{x, y, x + control.width(), y + control.height()};
    InvalidateRect(hwnd_, &area, FALSE);
}

void Form::paint(HDC dc, int width, int height) {
    frame_.active = GetForegroundWindow() == hwnd_;
    const RECT client = win32::paintFrame(dc, width, height, layout_.caption, frame_);
    win32::fillSolid(dc, client, layout_.backColour);
    for (auto& c : controls_) c->paint(dc, client.left, client.top);
}

void Form::paintDamage(HDC dc, int width, int height, const RECT& damage) {
    // Only controls change between whole repaints; each draws all of itself.
    const RECT client = win32::frameClientRect(width, height, frame_);
    for (auto& c : controls_) {
        const int x = client.left + c->left();
        const int y = client.top + c->top();
        // Edges that merely touch do not overlap: a control ending at x = 20 is skipped when the
        // damage starts at 20.
        if (x < damage.right && y < damage.bottom && x + c->width() > damage.left && y + c->height() > damage.top)
            c->paint(dc, client.left, client.top);
    }
}

void Form::onMouse(win32::MouseButton button, int x, int y) {
    RECT whole{};
    if (hwnd_ == 0 || !GetClientRect(hwnd_, &whole)) return;
    const int windowWidth = whole.right;
    const RECT client = win32::frameClientRect(windowWidth, 0, frame_);
    const int cx = x - client.left;
    const int cy = y - client.top;
    if (button == win32::MouseButton::LeftDown) {
        pressed_ = nullptr;
        for (auto& c : controls_) {
            if (c->contains(cx, cy)) {
                pressed_ = c.get();
                c->mouseDown(cx, cy);
                break;
            }
        }
        return;
    }
    if (button != win32::MouseButton::LeftUp) return;
    if (pressed_ != nullptr) {
        Control* c = pressed_;
        // Cleared first, so that the press is already over if mouseUp leads back into onMouse.
        pressed_ = nullptr;
        c->mouseUp(cx, cy, c->contains(cx, cy));
        return;
    }
    const RECT box = win32::frameCloseBox(windowWidth, frame_);
    if (x >= box.left && x < box.right && y >= box.top && y < box.bottom) Unload();
}

void Form::onClose() { Unload(); }

}  // namespace runtime
