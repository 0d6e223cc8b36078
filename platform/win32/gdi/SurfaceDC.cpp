/*
 * Makes and removes device contexts that draw on a given surface, and finds the pixels behind a
 * context of any type. The surface is looked up anew at each call rather than remembered, so a
 * change of selected bitmap or a destroyed window takes effect at once.
 */
#include "platform/win32/gdi/SurfaceDC.h"

#include "platform/win32/Machine.h"
#include "platform/win32/ObjectTable.h"
#include "platform/win32/gdi/GdiObjects.h"
#include "platform/win32/user/Desktop.h"

namespace win32::gdi {

HDC createSurfaceDC(ObjectTable& objects, pixels::Surface* target) {
    auto dc = std::make_unique<DeviceContext>(DeviceContext::Type::Surface);
    dc->target = target;
    return objects.add(std::move(dc));
}

// A handle that is stale or names another kind of object is left alone.
void deleteSurfaceDC(ObjectTable& objects, HDC dc) {
    if (objects.get<DeviceContext>(dc) != nullptr) objects.remove(dc);
}

pixels::Surface* surfaceOf(Machine& machine, const DeviceContext& dc, const pixels::Rect* touched) {
    switch (dc.type) {
    case DeviceContext::Type::Screen:
        return touched != nullptr ? &machine.desktop().screenAt(*touched) : &machine.desktop().screen();
    case DeviceContext::Type::Surface:
        // A GetDC context of a window reaches the picture through the window,
        // so it draws nothing once the window is destroyed.
        if (dc.window != 0) return machine.desktop().backingOf(dc.window);
        // The context holds a bare pointer and does not own the surface, which must outlive its
        // use here.
        return dc.target;
    case DeviceContext::Type::Memory: {
        Bitmap* b = machine.objects().get<Bitmap>(dc.bitmap);
        // The lookup gives null when no bitmap is selected or its handle is gone, and callers then
        // fail instead of drawing.
        return b != nullptr && b->surface.valid() ? &b->surface : nullptr;
    }
    }
    return nullptr;
}

}  // namespace win32::gdi
