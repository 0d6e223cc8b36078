// Device contexts of windows and of the whole screen.
#include "platform/win32/FaultInjection.h"
#include "platform/win32/Machine.h"
#include "platform/win32/gdi/GdiObjects.h"
#include "platform/win32/gdi/SurfaceDC.h"
#include "platform/win32/user/Desktop.h"
#include "platform/win32/user32.h"

using namespace win32;

extern "C" {

HDC GetDC(HWND window) {
    Machine* m = Machine::current();
    if (m == nullptr || FaultInjection::take(m->faults().failGetDC)) return 0;
    Desktop& desk = m->desktop();
    if (window == 0 || window == desk.desktopWindow()) {
        auto dc = std::make_unique<DeviceContext>(DeviceContext::Type::Screen);
        dc->window = desk.desktopWindow();
        dc->brush = m->stock().brushes[WHITE_BRUSH];
        dc->font = m->stock().guiFont;
        return m->objects().add(std::move(dc));
    }
    Window* w = desk.get(window);
    if (w == nullptr) return 0;
    // Drawing goes into the window's picture and shows when the DC is released.
    auto dc = std::make_unique<DeviceContext>(DeviceContext::Type::Surface);
    dc->target = &w->backing;
    dc->window = window;
    dc->brush = m->stock().brushes[WHITE_BRUSH];
    dc->font = m->stock().guiFont;
    return m->objects().add(std::move(dc));
}

int ReleaseDC(HWND window, HDC dc) {
    Machine* m = Machine::current();
    if (m == nullptr) return 0;
    DeviceContext* d = m->objects().get<DeviceContext>(dc);
    if (d == nullptr || d->type == DeviceContext::Type::Memory || d->window == 0) return 0;
    Desktop& desk = m->desktop();
    const HWND owner = d->window;
    const bool matches = owner == window || (window == 0 && owner == desk.desktopWindow());
    if (!matches) return 0;
    m->objects().remove(dc);
    if (owner != desk.desktopWindow()) {
        // The window's picture changed behind its back; put it on the screen.
        desk.present(owner);
    }
    return 1;
}

}  // extern "C"
