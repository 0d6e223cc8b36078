// Bit-block transfers, single pixels and filled rectangles.
#include <algorithm>
#include <limits>

#include "platform/win32/gdi/Current.h"
#include "platform/win32/gdi/SurfaceDC.h"
#include "platform/win32/gdi32.h"
#include "platform/win32/user/Desktop.h"

using namespace win32;
using win32::gdi::lookup;

namespace {

// The pixels a transfer of width x height at (x, y) reaches.
pixels::Rect blockAt(int x, int y, int width, int height) {
    // The sums are made in 64 bits, as x + width may exceed an int; the result is then clamped.
    // Negative sizes reach backwards: x = 10 with width -4 gives left 6 and right 10.
    const long long right = static_cast<long long>(x) + width;
    const long long bottom = static_cast<long long>(y) + height;
    const auto clamp = [](long long v) {
        return static_cast<int>(
            std::clamp<long long>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    };
    return pixels::Rect{std::min(x, clamp(right)), std::min(y, clamp(bottom)), std::max(x, clamp(right)),
                        std::max(y, clamp(bottom))};
}

}  // namespace

extern "C" {

BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC src, int srcX, int srcY, DWORD rop) {
    Machine* m = gdi::machine();
    DeviceContext* d = lookup<DeviceContext>(m, dest);
    if (m == nullptr || d == nullptr) return FALSE;
    const pixels::Rect destBlock = blockAt(x, y, width, height);
    pixels::Surface* ds = gdi::surfaceOf(*m, *d, &destBlock);
    if (ds == nullptr) return FALSE;

    const auto op = static_cast<std::uint8_t>((rop >> 16) & 0xFF);
    // The operation byte is a truth table indexed by pattern, source and destination bits, with
    // the source worth 2. Shifting by two lays the entries for source 1 over those for source 0;
    // if they are equal, the source has no effect. SRCCOPY (0xCC) gives 0x33 against 0 and needs
    // one, PATCOPY (0xF0) gives 0x30 twice and does not.
    const bool needsSource = ((op >> 2) & 0x33) != (op & 0x33);
    DeviceContext* s = nullptr;
    pixels::Surface* ss = nullptr;
    // Otherwise `src` is not even looked up, so it may be 0, and the blit gets a null source
    // surface.
    if (needsSource) {
        s = lookup<DeviceContext>(m, src);
        if (s == nullptr) return FALSE;
        const pixels::Rect sourceBlock = blockAt(srcX, srcY, width, height);
        // Screen pixels where a window's repainting is not shown yet are
        // copied from the repainting rather than shown first.
        if (s->type == DeviceContext::Type::Screen && d->type != DeviceContext::Type::Screen && rop == SRCCOPY &&
            width > 0 && height > 0 && m->desktop().copyUnshown(*ds, x, y, sourceBlock))
            return TRUE;
        ss = gdi::surfaceOf(*m, *s, &sourceBlock);
        if (ss == nullptr) return FALSE;
    }
    // White remains when the DC's brush handle finds no brush.
    COLORREF brush = RGB(255, 255, 255);
    if (Brush* b = lookup<Brush>(m, d->brush)) brush = b->dcBrush ? d->dcBrushColor : b->color;
    pixels::MonoColours mono;
    mono.foreground = d->textColor;
    // Going to monochrome, GDI compares source pixels with the source DC's background colour; in
    // the other direction the destination DC's two colours stand for the bits.
    mono.background = (ds->format() == pixels::Format::Mono1 && s != nullptr) ? s->bkColor : d->bkColor;
    pixels::blit(*ds, x, y, width, height, ss, srcX, srcY, rop, brush, mono);
    return TRUE;
}

COLORREF SetPixel(HDC dc, int x, int y, COLORREF color) {
    Machine* m = gdi::machine();
    DeviceContext* d = lookup<DeviceContext>(m, dc);
    // The look-up gives null without a machine, so this test covers `m` as well.
    if (d == nullptr) return CLR_INVALID;
    // Dropping the top byte also keeps the colour returned on success apart from CLR_INVALID.
    color &= 0xFFFFFFu;
    if (d->type == DeviceContext::Type::Screen) {
        // Over a window's painting not shown yet, the pixel is kept to be
        // set again once that painting shows.
        if (!m->desktop().screenBounds().contains(x, y)) return CLR_INVALID;
        m->desktop().setScreenPixel(x, y, color);
        return color;
    }
    const pixels::Rect at{x, y, x + 1, y + 1};
    pixels::Surface* s = gdi::surfaceOf(*m, *d, &at);
    // A pixel outside the surface is reported as a failure and nothing is drawn.
    if (s == nullptr || !s->bounds().contains(x, y)) return CLR_INVALID;
    s->setPixel(x, y, color);
    // The colour set, which only a monochrome surface changes.
    return s->format() == pixels::Format::Mono1 ? s->pixel(x, y) : color;
}

COLORREF GetPixel(HDC dc, int x, int y) {
    Machine* m = gdi::machine();
    DeviceContext* d = lookup<DeviceContext>(m, dc);
    if (m == nullptr || d == nullptr) return CLR_INVALID;
    const pixels::Rect at{x, y, x + 1, y + 1};
    pixels::Surface* s = gdi::surfaceOf(*m, *d, &at);
    if (s == nullptr || !s->bounds().contains(x, y)) return CLR_INVALID;
    return s->pixel(x, y);
}

HBRUSH CreateSolidBrush(COLORREF color) {
    Machine* m = gdi::machine();
    if (m == nullptr) return 0;
    auto b = std::make_unique<Brush>();
    b->color = color & 0xFFFFFFu;
    return m->objects().add(std::move(b));
}

int FillRect(HDC dc, const RECT* rect, HBRUSH brush) {
    Machine* m = gdi::machine();
    DeviceContext* d = lookup<DeviceContext>(m, dc);
    Brush* b = lookup<Brush>(m, brush);
    if (m == nullptr || d == nullptr || b == nullptr || rect == nullptr) return 0;
    // A hollow brush paints nothing and counts as success, without asking for the surface at all.
    if (b->hollow) return 1;
    pixels::Surface* s = gdi::surfaceOf(*m, *d);
    if (s == nullptr) return 0;
    // A DC brush takes its colour at the time of the fill, so SetDCBrushColor affects later fills
    // with the same handle.
    s->fill(pixels::Rect{rect->left, rect->top, rect->right, rect->bottom}, b->dcBrush ? d->dcBrushColor : b->color);
    return 1;
}

}  // extern "C"
