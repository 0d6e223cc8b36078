/*
 * Looks at an X server's screen from outside the program under test. A window is found by walking
 * the tree down from the root, and its id then serves for reading its name or asking it to close.
 * Screen shots are taken of the whole root window, so positions in them and in a found window's
 * place share the same origin. All calls go through one connection, which must have opened before
 * they are used.
 */
#include "XDisplay.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstring>

namespace gui_test {

namespace {

Display* dpy(void* d) { return static_cast<Display*>(d); }

// Windows come and go while the tests look at them (the program's video
// layer may replace the first window it shows): a request about a window
// that is gone fails that request alone instead of ending the test
// process, as Xlib's own handler would.
int ignoreError(Display*, XErrorEvent*) { return 0; }

// Depth first, a window before its children. "Folivex" matches both "Folivex" and "small.txt -
// Folivex". A match that is not viewable is passed over, but its children are still searched.
std::optional<Window> search(Display* d, Window w, const std::string& title) {
    char* name = nullptr;
    if (XFetchName(d, w, &name) != 0 && name != nullptr) {
        const std::string shown = name;
        const std::string tail = " - " + title;
        const bool same = shown == title || shown.ends_with(tail);
        XFree(name);
        XWindowAttributes a{};
        if (same && XGetWindowAttributes(d, w, &a) != 0 && a.map_state == IsViewable) return w;
    }
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int n = 0;
    // Also the way out for a window that vanished during the walk; the search goes on with its
    // siblings.
    if (XQueryTree(d, w, &root, &parent, &children, &n) == 0) return std::nullopt;
    std::optional<Window> found;
    for (unsigned int i = 0; i < n && !found; ++i) found = search(d, children[i], title);
    if (children != nullptr) XFree(children);
    return found;
}

}  // namespace

// The error handler is global to the process, not tied to this connection.
XDisplay::XDisplay(const std::string& name) : display_(XOpenDisplay(name.c_str())) { XSetErrorHandler(ignoreError); }

XDisplay::~XDisplay() {
    if (display_ != nullptr) XCloseDisplay(dpy(display_));
}

std::optional<WindowPlace> XDisplay::findWindow(const std::string& title) {
    Display* d = dpy(display_);
    const Window root = DefaultRootWindow(d);
    const auto w = search(d, root, title);
    if (!w) return std::nullopt;
    XWindowAttributes a{};
    if (XGetWindowAttributes(d, *w, &a) == 0) return std::nullopt;
    int x = 0, y = 0;
    Window child = 0;
    // The attributes give a position relative to the parent, which may be a window manager's
    // frame, so the window's corner (0, 0) is translated to root coordinates instead.
    if (XTranslateCoordinates(d, *w, root, 0, 0, &x, &y, &child) == 0) return std::nullopt;
    return WindowPlace{*w, x, y, a.width, a.height};
}

std::string XDisplay::windowName(unsigned long window) {
    char* name = nullptr;
    if (XFetchName(dpy(display_), window, &name) == 0 || name == nullptr) return {};
    std::string shown = name;
    XFree(name);
    return shown;
}

win32::pixels::Surface XDisplay::grab() {
    Display* d = dpy(display_);
    const Window root = DefaultRootWindow(d);
    XWindowAttributes a{};
    XGetWindowAttributes(d, root, &a);
    XImage* img =
        XGetImage(d, root, 0, 0, static_cast<unsigned>(a.width), static_cast<unsigned>(a.height), AllPlanes, ZPixmap);
    if (img == nullptr) return {};
    win32::pixels::Surface s(a.width, a.height, win32::pixels::Format::Bgrx32);
    // True when the image's bytes already lie as blue, green, red and a spare one, so rows can be
    // copied whole. They are copied one by one because the image's rows may be padded.
    const bool direct = img->bits_per_pixel == 32 && img->byte_order == LSBFirst && img->red_mask == 0xFF0000 &&
                        img->green_mask == 0xFF00 && img->blue_mask == 0xFF;
    for (int y = 0; y < a.height; ++y) {
        std::uint8_t* row = s.row(y);
        if (direct) {
            std::memcpy(row, img->data + static_cast<std::ptrdiff_t>(y) * img->bytes_per_line,
                        static_cast<std::size_t>(a.width) * 4);
            continue;
        }
        for (int x = 0; x < a.width; ++x) {
            // XGetPixel takes care of the image's byte order and pixel size; the value's low byte
            // is stored as blue.
            const unsigned long p = XGetPixel(img, x, y);
            row[x * 4] = static_cast<std::uint8_t>(p & 0xFF);
            row[x * 4 + 1] = static_cast<std::uint8_t>((p >> 8) & 0xFF);
            row[x * 4 + 2] = static_cast<std::uint8_t>((p >> 16) & 0xFF);
        }
    }
    XDestroyImage(img);
    return s;
}

void XDisplay::requestClose(unsigned long window) {
    Display* d = dpy(display_);
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = window;
    e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the event goes to the client that created the window, which can
    // then close in its own way.
    XSendEvent(d, window, False, NoEventMask, &e);
    // No reply is awaited here, so without the flush the request could stay in Xlib's buffer.
    XFlush(d);
}

}  // namespace gui_test
