// Memory device contexts, the objects selected into them, and the text
// colours and background mode of every DC.
#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/win32/FaultInjection.h"
#include "platform/win32/gdi/Current.h"
#include "platform/win32/gdi32.h"

using namespace win32;
using win32::gdi::lookup;

extern "C" {

HDC CreateCompatibleDC(HDC dc) {
    Machine* m = gdi::machine();
    if (m == nullptr || FaultInjection::take(m->faults().failCreateCompatibleDC)) return 0;
    // A DC of 0 is allowed; another handle is checked but lends the new DC none of its settings.
    if (dc != 0 && lookup<DeviceContext>(m, dc) == nullptr) return 0;
    auto mem = std::make_unique<DeviceContext>(DeviceContext::Type::Memory);
    // With a stock bitmap in place from the start, the first SelectObject of a bitmap has a handle
    // to return, which the caller can select again later. Many DCs may hold this one at once,
    // because stock bitmaps are not marked as selected.
    mem->bitmap = m->stock().monoBitmap;
    mem->brush = m->stock().brushes[WHITE_BRUSH];
    mem->font = m->stock().guiFont;
    return m->objects().add(std::move(mem));
}

BOOL DeleteDC(HDC dc) {
    Machine* m = gdi::machine();
    DeviceContext* d = lookup<DeviceContext>(m, dc);
    if (m == nullptr || d == nullptr || d->type != DeviceContext::Type::Memory) return FALSE;
    // The bitmap is released before the DC goes. Otherwise its mark would name a DC that no longer
    // exists, and the bitmap could be neither selected elsewhere nor deleted.
    if (Bitmap* b = lookup<Bitmap>(m, d->bitmap); b != nullptr && b->selectedInto == dc) b->selectedInto = 0;
    m->objects().remove(dc);
    return TRUE;
}

// Returns the handle that was selected before, or 0 with nothing changed. The object's kind picks
// the slot it goes into.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
    Machine* m = gdi::machine();
    DeviceContext* d = lookup<DeviceContext>(m, dc);
    if (d == nullptr || m == nullptr) return 0;
    Object* o = m->objects().find(object);
    if (o == nullptr) return 0;
    switch (o->kind()) {
    case ObjectKind::Bitmap: {
        auto* b = static_cast<Bitmap*>(o);
        if (d->type != DeviceContext::Type::Memory) return 0;
        // Must come before the next test, which would refuse a bitmap for being selected into this
        // same DC.
        if (d->bitmap == object) return object;
        if (!b->stock && b->selectedInto != 0) return 0;  // already selected elsewhere
        const HBITMAP previous = d->bitmap;
        // The old bitmap is freed only after all refusals are past, so a failed call leaves the DC
        // and both marks as they were.
        if (Bitmap* p = lookup<Bitmap>(m, previous); p != nullptr && p->selectedInto == dc) p->selectedInto = 0;
        if (!b->stock) b->selectedInto = dc;
        d->bitmap = object;
        return previous;
    }
    case ObjectKind::Brush: {
        const HBRUSH previous = d->brush;
        d->brush = object;
        return previous;
    }
    case ObjectKind::Font: {
        const HFONT previous = d->font;
        d->font = object;
        return previous;
    }
    default:
        return 0;
    }
}

BOOL DeleteObject(HGDIOBJ object) {
    Machine* m = gdi::machine();
    if (m == nullptr) return FALSE;
    Object* o = m->objects().find(object);
    if (o == nullptr) return FALSE;
    switch (o->kind()) {
    case ObjectKind::Bitmap: {
        auto* b = static_cast<Bitmap*>(o);
        // Stock objects report success but stay, since every DC of the machine may share them.
        if (b->stock) return TRUE;
        // The caller has to select another bitmap into the DC, or delete the DC, before this one
        // can go.
        if (b->selectedInto != 0) return FALSE;
        break;
    }
    case ObjectKind::Brush:
        if (static_cast<Brush*>(o)->stock) return TRUE;
        break;
    case ObjectKind::Font:
        if (static_cast<Font*>(o)->stock) return TRUE;
        break;
    // DCs end up here; they are removed by DeleteDC.
    default:
        return FALSE;
    }
    m->objects().remove(object);
    return TRUE;
}

int GetObjectA(HGDIOBJ object, int size, LPVOID out) {
    Bitmap* b = lookup<Bitmap>(object);
    if (b == nullptr) return 0;
    // A caller may leave out the final pointer field and still get all the fields before it.
    constexpr int kNeeded = static_cast<int>(offsetof(BITMAP, bmBits));
    if (out == nullptr) return static_cast<int>(sizeof(BITMAP));
    if (size < kNeeded) return 0;
    BITMAP bm{};
    bm.bmType = 0;
    bm.bmWidth = b->surface.width();
    bm.bmHeight = b->surface.height();
    // A monochrome device-dependent bitmap 17 pixels wide takes (17 + 15) / 16 = 2 words, so it
    // reports 4 bytes a row.
    const int bpp = pixels::bitsPerPixel(b->surface.format());
    // Device-dependent bitmaps report rows padded to 16 bits; DIB sections their own stride.
    bm.bmWidthBytes =
        b->dibSection ? static_cast<LONG>(b->surface.stride()) : static_cast<LONG>(((bm.bmWidth * bpp + 15) / 16) * 2);
    bm.bmPlanes = 1;
    bm.bmBitsPixel = static_cast<WORD>(bpp);
    // Only DIB sections show their memory to the caller.
    bm.bmBits = b->dibSection ? b->surface.bits() : nullptr;
    const int n = std::min(size, static_cast<int>(sizeof(BITMAP)));
    std::memcpy(out, &bm, static_cast<std::size_t>(n));
    return n;
}

HGDIOBJ GetStockObject(int which) {
    Machine* m = gdi::machine();
    if (m == nullptr) return 0;
    // The range test also keeps the index within the six entries of the array.
    if (which >= WHITE_BRUSH && which <= NULL_BRUSH) return m->stock().brushes[which];
    if (which == DEFAULT_GUI_FONT) return m->stock().guiFont;
    if (which == DC_BRUSH) return m->stock().dcBrush;
    return 0;
}

COLORREF SetTextColor(HDC dc, COLORREF color) {
    DeviceContext* d = lookup<DeviceContext>(dc);
    if (d == nullptr) return CLR_INVALID;
    // The old colour is returned so that the caller can put it back afterwards.
    return std::exchange(d->textColor, color);
}

COLORREF SetBkColor(HDC dc, COLORREF color) {
    DeviceContext* d = lookup<DeviceContext>(dc);
    if (d == nullptr) return CLR_INVALID;
    return std::exchange(d->bkColor, color);
}

COLORREF SetDCBrushColor(HDC dc, COLORREF color) {
    DeviceContext* d = lookup<DeviceContext>(dc);
    if (d == nullptr) return CLR_INVALID;
    // Without its top byte, no colour stored here can be mistaken for CLR_INVALID when a later
    // call returns it.
    return std::exchange(d->dcBrushColor, color & 0xFFFFFFu);
}

int SetBkMode(HDC dc, int mode) {
    DeviceContext* d = lookup<DeviceContext>(dc);
    // Both valid modes are nonzero, so 0 always means failure.
    if (d == nullptr || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
    return std::exchange(d->bkMode, mode);
}

}  // extern "C"
