// Bitmaps: device-dependent (the screen's format), monochrome and DIB sections.
#include <cstring>
#include <limits>
#include <new>
#include <optional>

#include "platform/win32/gdi/Current.h"
#include "platform/win32/gdi/DibSections.h"
#include "platform/win32/gdi/SurfaceDC.h"
#include "platform/win32/gdi32.h"
#include "platform/win32/pixels/RowConvert.h"

using namespace win32;
using win32::gdi::lookup;

namespace {

// Refuses sizes whose pixel memory does not fit a signed 32-bit byte count.
bool sizeFits(int width, int height, pixels::Format f) {
    // The product is taken in 64 bits, where it cannot wrap before the comparison. At 4 bytes a
    // pixel, 32768 × 16384 is 2147483648 bytes, one more than the limit, and is refused. Negative
    // heights end here as well, so a top-down header never makes a DIB section.
    if (width <= 0 || height <= 0) return false;
    const auto bytes =
        static_cast<unsigned long long>(pixels::strideFor(f, width)) * static_cast<unsigned long long>(height);
    return bytes <= static_cast<unsigned long long>(std::numeric_limits<std::int32_t>::max());
}

// How a new bitmap's memory starts: cleared, a copy of the rows given, or
// as it comes (its maker fills it).
enum class Fill { Cleared, Copied, None };

// The callers check the size with sizeFits first; running out of memory is still possible and
// gives 0. For Fill::Copied, `rows` must hold as many bytes as the new surface, in the same row
// order and padding, because they are copied in one piece. The object table owns the bitmap once
// it is added.
HBITMAP addBitmap(Machine& m, int width, int height, pixels::Format f, bool dib, Fill fill = Fill::Cleared,
                  const void* rows = nullptr) {
    auto b = std::make_unique<Bitmap>();
    try {
        if (fill == Fill::Cleared) {
            b->surface = pixels::Surface(width, height, f);
        } else {
            // Clearing is left out since each byte is about to be written, either by the copy
            // below or by the caller of dibSectionToFill.
            b->surface = pixels::Surface(width, height, f, pixels::Surface::Uncleared{});
            if (fill == Fill::Copied) std::memcpy(b->surface.bits(), rows, b->surface.byteSize());
        }
    } catch (const std::bad_alloc&) {
        return 0;
    }
    b->dibSection = dib;
    return m.objects().add(std::move(b));
}

// The format a DC's compatible bitmaps take: a memory DC holding a monochrome
// bitmap makes monochrome ones.
pixels::Format compatibleFormat(Machine& m, const DeviceContext& dc) {
    // The bitmap selected at this moment decides. A DC fresh from CreateCompatibleDC holds the
    // stock monochrome bitmap, so a compatible bitmap asked of it is monochrome until a colour one
    // is selected. A 24-bit DIB section in the DC still leads to the 32-bit format.
    if (dc.type == DeviceContext::Type::Memory) {
        if (Bitmap* b = m.objects().get<Bitmap>(dc.bitmap);
            b != nullptr && b->surface.format() == pixels::Format::Mono1)
            return pixels::Format::Mono1;
    }
    return pixels::Format::Bgrx32;
}

// The scan lines a 24-bit transfer between caller memory and a bitmap
// covers, or nothing when the header does not describe that bitmap.
struct ScanLines {
    bool bottomUp;
    UINT last;           // one past the last scan line
    std::size_t stride;  // bytes per scan line in caller memory
    // Scan line r counts from the bottom in a bottom-up DIB.
    int rowOf(UINT r, int height) const { return bottomUp ? height - 1 - static_cast<int>(r) : static_cast<int>(r); }
};

// The header must give the bitmap's full width and height even when only some lines are moved. The
// line count is cut at the bitmap's end: with height 10, start 8 and 5 lines, `last` is 10 and two
// lines are moved. The stride includes the padding to 4 bytes, so a width of 5 takes 16 bytes, not
// 15.
std::optional<ScanLines> scanLines(const BITMAPINFOHEADER& h, int width, int height, UINT start, UINT lines) {
    if (h.biBitCount != 24 || h.biCompression != BI_RGB || h.biWidth != width) return std::nullopt;
    const int rows = h.biHeight > 0 ? h.biHeight : -h.biHeight;
    if (rows != height || start >= static_cast<UINT>(height)) return std::nullopt;
    return ScanLines{h.biHeight > 0, std::min<UINT>(start + lines, static_cast<UINT>(height)),
                     pixels::strideFor(pixels::Format::Bgr24, width)};
}

}  // namespace

namespace win32::gdi {

namespace {

// The DC is only checked for being valid, and 0 is accepted; its format has no say in the
// section's. Longer headers than BITMAPINFOHEADER pass, as they begin with the same fields.
HBITMAP dibSection(HDC dc, const BITMAPINFO* info, Fill fill, const void* rows) {
    Machine* m = machine();
    if (m == nullptr || info == nullptr) return 0;
    if (dc != 0 && lookup<DeviceContext>(m, dc) == nullptr) return 0;
    const BITMAPINFOHEADER& h = info->bmiHeader;
    // This machine's DIB sections are 24-bit and bottom-up.
    if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biPlanes != 1 || h.biBitCount != 24 || h.biCompression != BI_RGB)
        return 0;
    if (!sizeFits(h.biWidth, h.biHeight, pixels::Format::Bgr24)) return 0;
    return addBitmap(*m, h.biWidth, h.biHeight, pixels::Format::Bgr24, true, fill, rows);
}

}  // namespace

HBITMAP dibSectionFromRows(HDC dc, const BITMAPINFO* info, const void* rows) {
    return dibSection(dc, info, rows != nullptr ? Fill::Copied : Fill::Cleared, rows);
}

// `bits` must not be null, unlike in CreateDIBSection. The pointer handed out leads into the
// bitmap's own surface and is of no use once the bitmap is deleted.
HBITMAP dibSectionToFill(HDC dc, const BITMAPINFO* info, void** bits) {
    *bits = nullptr;
    const HBITMAP bitmap = dibSection(dc, info, Fill::None, nullptr);
    if (bitmap != 0) *bits = lookup<Bitmap>(bitmap)->surface.bits();
    return bitmap;
}

}  // namespace win32::gdi

extern "C" {

HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height) {
    Machine* m = gdi::machine();
    DeviceContext* d = lookup<DeviceContext>(m, dc);
    if (m == nullptr || d == nullptr || width < 0 || height < 0) return 0;
    // The shared stock bitmap stands in for an empty one. The caller may delete it like any other:
    // DeleteObject reports success and leaves it in place.
    if (width == 0 || height == 0) return m->stock().monoBitmap;
    const pixels::Format f = compatibleFormat(*m, *d);
    if (!sizeFits(width, height, f)) return 0;
    return addBitmap(*m, width, height, f, false);
}

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, LPCVOID bits) {
    Machine* m = gdi::machine();
    if (m == nullptr || planes != 1) return 0;
    pixels::Format f;
    // Just these two depths are made here; 24-bit memory comes from the DIB section functions.
    if (bitsPerPixel == 1) {
        f = pixels::Format::Mono1;
    } else if (bitsPerPixel == 32) {
        f = pixels::Format::Bgrx32;
    } else {
        return 0;
    }
    if (!sizeFits(width, height, f)) return 0;
    const HBITMAP h = addBitmap(*m, width, height, f, false);
    if (h != 0 && bits != nullptr) {
        Bitmap* b = lookup<Bitmap>(m, h);
        std::memcpy(b->surface.bits(), bits, b->surface.byteSize());
    }
    return h;
}

HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD offset) {
    // Set before the checks, so that the caller finds null after any failure.
    if (bits != nullptr) *bits = nullptr;
    if (usage != DIB_RGB_COLORS || section != 0 || offset != 0) return 0;
    Machine* m = gdi::machine();
    const HBITMAP hb = gdi::dibSectionFromRows(dc, info, nullptr);
    if (hb != 0 && bits != nullptr) *bits = lookup<Bitmap>(m, hb)->surface.bits();
    return hb;
}

int GetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, LPVOID bits, BITMAPINFO* info, UINT usage) {
    Bitmap* b = lookup<Bitmap>(bitmap);
    if (lookup<DeviceContext>(dc) == nullptr || b == nullptr || info == nullptr || usage != DIB_RGB_COLORS) return 0;
    BITMAPINFOHEADER& h = info->bmiHeader;
    const int width = b->surface.width();
    const int height = b->surface.height();
    // Without a buffer this is a query: the header is filled in and the full height returned. A 5
    // × 4 bitmap reports 16 × 4 = 64 bytes. The header then fits a second call that fetches the
    // pixels, bottom-up.
    if (bits == nullptr) {
        h.biWidth = width;
        h.biHeight = height;
        h.biPlanes = 1;
        h.biBitCount = 24;
        h.biCompression = BI_RGB;
        h.biSizeImage =
            static_cast<DWORD>(pixels::strideFor(pixels::Format::Bgr24, width) * static_cast<std::size_t>(height));
        return height;
    }
    const auto span = scanLines(h, width, height, start, lines);
    if (!span) return 0;
    const UINT last = span->last;
    const std::size_t stride = span->stride;
    pixels::Surface* s = &b->surface;
    // Both sides are bottom-up with equal strides, so the lines form one unbroken block. A
    // top-down request has to go row by row through the loop below, which turns the order round.
    if (s->format() == pixels::Format::Bgr24 && span->bottomUp) {
        // The caller's rows are the bitmap's own memory rows.
        std::memcpy(bits, s->bits() + start * stride, (last - start) * stride);
        return static_cast<int>(last - start);
    }
    for (UINT r = start; r < last; ++r) {
        const int y = span->rowOf(r, height);
        auto* out = static_cast<std::uint8_t*>(bits) + (r - start) * stride;
        const std::uint8_t* in = s->row(y);
        switch (s->format()) {
        case pixels::Format::Bgr24:
            std::memcpy(out, in, stride);
            break;
        case pixels::Format::Bgrx32:
            pixels::rowBgrx32ToBgr24(in, out, width);
            // The conversion writes three bytes a pixel and no padding; the rest of the row is
            // zeroed so that no old bytes stay in the caller's buffer.
            std::memset(out + static_cast<std::size_t>(width) * 3, 0, stride - static_cast<std::size_t>(width) * 3);
            break;
        case pixels::Format::Mono1:
            for (int x = 0; x < width; ++x) {
                // The leftmost pixel is the highest bit of its byte: x = 10 is read from byte 1,
                // bit 5. A set bit gives white, a clear one black.
                const std::uint8_t v = ((in[x >> 3] >> (7 - (x & 7))) & 1) ? 0xFF : 0x00;
                out[x * 3] = out[x * 3 + 1] = out[x * 3 + 2] = v;
            }
            std::memset(out + static_cast<std::size_t>(width) * 3, 0, stride - static_cast<std::size_t>(width) * 3);
            break;
        }
    }
    return static_cast<int>(last - start);
}

int SetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, LPCVOID bits, const BITMAPINFO* info, UINT usage) {
    Bitmap* b = lookup<Bitmap>(bitmap);
    if (b == nullptr || bits == nullptr || info == nullptr || usage != DIB_RGB_COLORS) return 0;
    // Here a DC of 0 is accepted, where GetDIBits insists on a valid one. Any other handle must
    // still be a DC.
    if (dc != 0 && lookup<DeviceContext>(dc) == nullptr) return 0;
    const BITMAPINFOHEADER& h = info->bmiHeader;
    const int width = b->surface.width();
    const int height = b->surface.height();
    const auto span = scanLines(h, width, height, start, lines);
    if (!span) return 0;
    const UINT last = span->last;
    const std::size_t stride = span->stride;
    if (b->surface.format() == pixels::Format::Bgr24 && span->bottomUp) {
        // The same shortcut as in GetDIBits, the other way round.
        std::memcpy(b->surface.bits() + start * stride, bits, (last - start) * stride);
        return static_cast<int>(last - start);
    }
    for (UINT r = start; r < last; ++r) {
        const int y = span->rowOf(r, height);
        const auto* in = static_cast<const std::uint8_t*>(bits) + (r - start) * stride;
        std::uint8_t* out = b->surface.row(y);
        switch (b->surface.format()) {
        case pixels::Format::Bgr24:
            std::memcpy(out, in, stride);
            break;
        case pixels::Format::Bgrx32:
            pixels::rowBgr24ToBgrx32(in, out, width);
            break;
        case pixels::Format::Mono1:
            // There is no brightness threshold: a pixel with any byte other than zero is set to
            // white, so even a blue of 1 does not stay black.
            for (int x = 0; x < width; ++x)
                b->surface.setPixel(x, y, (in[x * 3] | in[x * 3 + 1] | in[x * 3 + 2]) ? 0xFFFFFFu : 0u);
            break;
        }
    }
    return static_cast<int>(last - start);
}

}  // extern "C"
