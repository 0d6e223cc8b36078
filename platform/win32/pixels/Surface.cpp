#include "platform/win32/pixels/Surface.h"

#include "platform/win32/pixels/RowConvert.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

namespace win32::pixels {

int bitsPerPixel(Format f) {
    switch (f) {
    case Format::Mono1:
        return 1;
    case Format::Bgr24:
        return 24;
    case Format::Bgrx32:
        return 32;
    }
    return 32;
}

std::size_t strideFor(Format f, int width) {
    const auto w = static_cast<std::size_t>(std::max(width, 0));
    switch (f) {
    case Format::Mono1:
        return ((w + 15) / 16) * 2;
    case Format::Bgr24:
        return (w * 3 + 3) & ~static_cast<std::size_t>(3);
    case Format::Bgrx32:
        return w * 4;
    }
    return w * 4;
}

Rect intersect(const Rect& a, const Rect& b) {
    Rect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
    if (r.empty()) return Rect{};
    return r;
}

Surface::Surface(int width, int height, Format format)
    : width_(std::max(width, 0)), height_(std::max(height, 0)), format_(format), stride_(strideFor(format, width)) {
    const std::size_t n = byteSize();
    // calloc: large surfaces stay untouched pages until drawn on.
    bits_ = static_cast<std::uint8_t*>(std::calloc(n == 0 ? 1 : n, 1));
    if (bits_ == nullptr) throw std::bad_alloc();
}

Surface::Surface(Surface&& o) noexcept
    : width_(o.width_), height_(o.height_), format_(o.format_), stride_(o.stride_), bits_(o.bits_) {
    o.bits_ = nullptr;
    o.width_ = o.height_ = 0;
    o.stride_ = 0;
}

Surface& Surface::operator=(Surface&& o) noexcept {
    if (this != &o) {
        std::free(bits_);
        width_ = o.width_;
        height_ = o.height_;
        format_ = o.format_;
        stride_ = o.stride_;
        bits_ = o.bits_;
        o.bits_ = nullptr;
        o.width_ = o.height_ = 0;
        o.stride_ = 0;
    }
    return *this;
}

Surface::~Surface() { std::free(bits_); }

std::uint8_t* Surface::row(int y) {
    const int memRow = format_ == Format::Bgr24 ? height_ - 1 - y : y;
    return bits_ + static_cast<std::size_t>(memRow) * stride_;
}

const std::uint8_t* Surface::row(int y) const { return const_cast<Surface*>(this)->row(y); }

namespace {

inline std::uint32_t readPixel(const std::uint8_t* row, Format f, int x) {
    switch (f) {
    case Format::Bgrx32: {
        const std::uint8_t* p = row + static_cast<std::size_t>(x) * 4;
        return static_cast<std::uint32_t>(p[2]) | (static_cast<std::uint32_t>(p[1]) << 8) |
               (static_cast<std::uint32_t>(p[0]) << 16);
    }
    case Format::Bgr24: {
        const std::uint8_t* p = row + static_cast<std::size_t>(x) * 3;
        return static_cast<std::uint32_t>(p[2]) | (static_cast<std::uint32_t>(p[1]) << 8) |
               (static_cast<std::uint32_t>(p[0]) << 16);
    }
    case Format::Mono1: {
        const bool white = (row[x >> 3] >> (7 - (x & 7))) & 1;
        return white ? 0xFFFFFFu : 0u;
    }
    }
    return 0;
}

inline void writePixel(std::uint8_t* row, Format f, int x, std::uint32_t c) {
    switch (f) {
    case Format::Bgrx32: {
        std::uint8_t* p = row + static_cast<std::size_t>(x) * 4;
        p[0] = static_cast<std::uint8_t>(c >> 16);
        p[1] = static_cast<std::uint8_t>(c >> 8);
        p[2] = static_cast<std::uint8_t>(c);
        p[3] = 0;
        break;
    }
    case Format::Bgr24: {
        std::uint8_t* p = row + static_cast<std::size_t>(x) * 3;
        p[0] = static_cast<std::uint8_t>(c >> 16);
        p[1] = static_cast<std::uint8_t>(c >> 8);
        p[2] = static_cast<std::uint8_t>(c);
        break;
    }
    case Format::Mono1: {
        const std::uint8_t bit = static_cast<std::uint8_t>(0x80 >> (x & 7));
        if ((c & 0xFFFFFFu) != 0) {
            row[x >> 3] |= bit;
        } else {
            row[x >> 3] &= static_cast<std::uint8_t>(~bit);
        }
        break;
    }
    }
}

// Applies ternary raster operation code `op` (0..255) bitwise to pattern,
// source and destination words.
inline std::uint32_t ternary(std::uint8_t op, std::uint32_t p, std::uint32_t s, std::uint32_t d) {
    std::uint32_t r = 0;
    for (int i = 0; i < 8; ++i) {
        if ((op >> i) & 1) {
            const std::uint32_t pm = (i & 4) ? p : ~p;
            const std::uint32_t sm = (i & 2) ? s : ~s;
            const std::uint32_t dm = (i & 1) ? d : ~d;
            r |= pm & sm & dm;
        }
    }
    return r;
}

// Does the operation read the destination, the source, the pattern?
inline bool usesDest(std::uint8_t op) { return ((op >> 1) & 0x55) != (op & 0x55); }
inline bool usesSource(std::uint8_t op) { return ((op >> 2) & 0x33) != (op & 0x33); }

// Converts a colour read from a surface of format `from` for writing into `to`.
inline std::uint32_t convert(std::uint32_t c, Format from, Format to, const MonoColours& mono) {
    if (from == to) return c;
    if (to == Format::Mono1) return (c & 0xFFFFFFu) == (mono.background & 0xFFFFFFu) ? 0xFFFFFFu : 0u;
    if (from == Format::Mono1) return c != 0 ? mono.background : mono.foreground;
    return c;
}

}  // namespace

std::uint32_t Surface::pixel(int x, int y) const {
    if (!bits_ || x < 0 || y < 0 || x >= width_ || y >= height_) return 0xFFFFFFFFu;
    return readPixel(row(y), format_, x);
}

void Surface::setPixel(int x, int y, std::uint32_t colorref) {
    if (!bits_ || x < 0 || y < 0 || x >= width_ || y >= height_) return;
    writePixel(row(y), format_, x, colorref);
}

void Surface::fill(const Rect& r, std::uint32_t colorref) {
    const Rect c = intersect(r, bounds());
    if (c.empty() || !bits_) return;
    for (int y = c.top; y < c.bottom; ++y) {
        std::uint8_t* rowp = row(y);
        if (format_ == Format::Bgrx32) {
            const std::uint32_t v = ((colorref & 0xFF) << 16) | (colorref & 0xFF00) | ((colorref >> 16) & 0xFF);
            auto* p = reinterpret_cast<std::uint32_t*>(rowp) + c.left;
            std::fill(p, p + c.width(), v);
        } else {
            for (int x = c.left; x < c.right; ++x) writePixel(rowp, format_, x, colorref);
        }
    }
}

void blit(Surface& dst, int dx, int dy, int width, int height, const Surface* src, int sx, int sy, std::uint32_t rop,
          std::uint32_t brush, const MonoColours& mono) {
    if (!dst.valid() || width <= 0 || height <= 0) return;
    const auto op = static_cast<std::uint8_t>((rop >> 16) & 0xFF);
    const bool needSrc = usesSource(op);
    if (needSrc && (src == nullptr || !src->valid())) return;

    // Clip the block against the destination and, when read, the source.
    int x0 = 0, y0 = 0, x1 = width, y1 = height;
    x0 = std::max(x0, -dx);
    y0 = std::max(y0, -dy);
    x1 = std::min(x1, dst.width() - dx);
    y1 = std::min(y1, dst.height() - dy);
    if (needSrc) {
        x0 = std::max(x0, -sx);
        y0 = std::max(y0, -sy);
        x1 = std::min(x1, src->width() - sx);
        y1 = std::min(y1, src->height() - sy);
    }
    if (x1 <= x0 || y1 <= y0) return;
    const int n = x1 - x0;

    const Format df = dst.format();
    const Format sf = needSrc ? src->format() : df;

    // Within one surface the walk goes away from the overlap, so that no
    // source pixel is overwritten before it is read.
    const bool same = needSrc && src == &dst;
    const bool rowsUp = same && dy > sy;
    const bool pixelsLeft = same && dy == sy && dx > sx;
    const int rowFirst = rowsUp ? y1 - 1 : y0;
    const int rowStep = rowsUp ? -1 : 1;
    const int rows = y1 - y0;

    // Fast paths: plain copies within one format and the common 32 <-> 24 conversions.
    if (op == 0xCC && needSrc) {
        for (int k = 0, y = rowFirst; k < rows; ++k, y += rowStep) {
            std::uint8_t* d = dst.row(dy + y);
            const std::uint8_t* s = src->row(sy + y);
            if (sf == df && df != Format::Mono1) {
                const std::size_t bpp = df == Format::Bgrx32 ? 4 : 3;
                std::memmove(d + static_cast<std::size_t>(dx + x0) * bpp, s + static_cast<std::size_t>(sx + x0) * bpp,
                             static_cast<std::size_t>(n) * bpp);
            } else if (sf == Format::Bgrx32 && df == Format::Bgr24) {
                rowBgrx32ToBgr24(s + static_cast<std::size_t>(sx + x0) * 4, d + static_cast<std::size_t>(dx + x0) * 3,
                                 n);
            } else if (sf == Format::Bgr24 && df == Format::Bgrx32) {
                rowBgr24ToBgrx32(s + static_cast<std::size_t>(sx + x0) * 3, d + static_cast<std::size_t>(dx + x0) * 4,
                                 n);
            } else {
                // The other format pairs, monochrome among them.
                for (int k2 = 0, i = pixelsLeft ? x1 - 1 : x0; k2 < n; ++k2, i += pixelsLeft ? -1 : 1)
                    writePixel(d, df, dx + i, convert(readPixel(s, sf, sx + i), sf, df, mono));
            }
        }
        return;
    }

    const bool needDst = usesDest(op);
    const std::uint32_t pat = df == Format::Mono1 ? convert(brush, Format::Bgrx32, df, mono) : brush;
    for (int k = 0, y = rowFirst; k < rows; ++k, y += rowStep) {
        std::uint8_t* d = dst.row(dy + y);
        const std::uint8_t* s = needSrc ? src->row(sy + y) : nullptr;
        for (int k2 = 0, i = pixelsLeft ? x1 - 1 : x0; k2 < n; ++k2, i += pixelsLeft ? -1 : 1) {
            const std::uint32_t sv = needSrc ? convert(readPixel(s, sf, sx + i), sf, df, mono) : 0;
            const std::uint32_t dv = needDst ? readPixel(d, df, dx + i) : 0;
            writePixel(d, df, dx + i, ternary(op, pat, sv, dv) & 0xFFFFFFu);
        }
    }
}

void blendMask(Surface& dst, int x, int y, const std::uint8_t* mask, int maskWidth, int maskHeight, int maskPitch,
               std::uint32_t colorref, const Rect& clip) {
    const Rect area = intersect(intersect(clip, dst.bounds()), Rect{x, y, x + maskWidth, y + maskHeight});
    if (area.empty() || !dst.valid()) return;
    const int cr = static_cast<int>(colorref & 0xFF);
    const int cg = static_cast<int>((colorref >> 8) & 0xFF);
    const int cb = static_cast<int>((colorref >> 16) & 0xFF);
    const Format f = dst.format();
    for (int py = area.top; py < area.bottom; ++py) {
        const std::uint8_t* m = mask + static_cast<std::ptrdiff_t>(py - y) * maskPitch;
        std::uint8_t* rowp = dst.row(py);
        for (int px = area.left; px < area.right; ++px) {
            const int a = m[px - x];
            if (a == 0) continue;
            if (f == Format::Mono1) {
                if (a >= 128) writePixel(rowp, f, px, colorref);
                continue;
            }
            std::uint8_t* p = rowp + static_cast<std::size_t>(px) * (f == Format::Bgrx32 ? 4 : 3);
            // Blend in integer arithmetic with exact results at a = 0 and a = 255.
            p[0] = static_cast<std::uint8_t>((cb * a + p[0] * (255 - a) + 127) / 255);
            p[1] = static_cast<std::uint8_t>((cg * a + p[1] * (255 - a) + 127) / 255);
            p[2] = static_cast<std::uint8_t>((cr * a + p[2] * (255 - a) + 127) / 255);
        }
    }
}

}  // namespace win32::pixels
