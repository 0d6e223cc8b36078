// The pixel layer's rules written plainly, pixel by pixel, for comparing the
// fast paths with: coverage blending and bit-block transfers.
#pragma once

#include <cstdint>
#include <cstring>
#include <optional>

#include "platform/win32/pixels/Surface.h"

namespace pixelstest {

// Each channel becomes (colour × a + under × (255 − a) + 127) / 255 where the
// coverage a is not 0; a monochrome pixel takes the colour where a ≥ 128.
// Only pixels inside clip (already cut to the surface) and the mask change.
inline void referenceBlend(win32::pixels::Surface& dst, int x, int y, const std::uint8_t* mask, int width, int height,
                           int pitch, std::uint32_t colorref, const win32::pixels::Rect& clip) {
    using win32::pixels::Format;
    const std::uint8_t colour[3] = {static_cast<std::uint8_t>(colorref >> 16), static_cast<std::uint8_t>(colorref >> 8),
                                    static_cast<std::uint8_t>(colorref)};
    for (int py = 0; py < dst.height(); ++py)
        for (int px = 0; px < dst.width(); ++px) {
            if (!clip.contains(px, py) || px < x || py < y || px >= x + width || py >= y + height) continue;
            const int a = mask[(py - y) * pitch + (px - x)];
            if (a == 0) continue;
            if (dst.format() == Format::Mono1) {
                if (a >= 128) dst.setPixel(px, py, colorref);
                continue;
            }
            std::uint8_t* p = dst.row(py) + px * (dst.format() == Format::Bgrx32 ? 4 : 3);
            for (int c = 0; c < 3; ++c)
                p[c] = static_cast<std::uint8_t>((colour[c] * a + p[c] * (255 - a) + 127) / 255);
        }
}

// Does raster operation op's result depend on the source? Its bit for each
// combination of pattern (4), source (2) and destination (1) bits.
inline bool readsSource(std::uint8_t op) {
    for (int i = 0; i < 8; ++i)
        if (((op >> i) & 1) != ((op >> (i ^ 2)) & 1)) return true;
    return false;
}

// BitBlt pixel by pixel: each bit of the result is the operation's bit for
// that bit's pattern, source and destination, the source taken as it was
// before the call (it can be the destination). A monochrome destination
// takes white for a source colour equal to mono.background, a monochrome
// source gives mono.background for white and mono.foreground for black, and
// a monochrome destination's pattern is white where the brush is the
// background. A plain copy (SRCCOPY) within the 32-bit format copies each
// pixel's four bytes as they are; every other write sets the unused byte to
// 0. Only pixels inside the destination, and the source where it is read,
// are touched.
inline void referenceBlit(win32::pixels::Surface& dst, int dx, int dy, int width, int height,
                          const win32::pixels::Surface* src, int sx, int sy, std::uint32_t rop, std::uint32_t brush,
                          const win32::pixels::MonoColours& mono) {
    using win32::pixels::Format;
    using win32::pixels::Surface;
    const auto op = static_cast<std::uint8_t>((rop >> 16) & 0xFF);
    const bool needSrc = readsSource(op);
    if (needSrc && (src == nullptr || !src->valid())) return;
    std::optional<Surface> before;
    if (needSrc) {
        before.emplace(src->width(), src->height(), src->format());
        std::memcpy(before->bits(), src->bits(), src->byteSize());
    }
    const Format df = dst.format();
    const std::uint32_t background = mono.background & 0xFFFFFFu;
    const std::uint32_t pattern = df == Format::Mono1 ? ((brush & 0xFFFFFFu) == background ? 0xFFFFFFu : 0u) : brush;
    for (int j = 0; j < height; ++j)
        for (int i = 0; i < width; ++i) {
            const int px = dx + i, py = dy + j, qx = sx + i, qy = sy + j;
            if (!dst.bounds().contains(px, py)) continue;
            if (needSrc && !before->bounds().contains(qx, qy)) continue;
            if (op == 0xCC && before->format() == Format::Bgrx32 && df == Format::Bgrx32) {
                std::memcpy(dst.row(py) + px * 4, before->row(qy) + qx * 4, 4);
                continue;
            }
            std::uint32_t s = 0;
            if (needSrc) {
                s = before->pixel(qx, qy);
                if (df == Format::Mono1 && before->format() != Format::Mono1)
                    s = (s & 0xFFFFFFu) == background ? 0xFFFFFFu : 0u;
                else if (before->format() == Format::Mono1 && df != Format::Mono1)
                    s = s != 0 ? mono.background : mono.foreground;
            }
            const std::uint32_t d = dst.pixel(px, py);
            std::uint32_t r = 0;
            for (int b = 0; b < 24; ++b) {
                const unsigned index = (((pattern >> b) & 1) << 2) | (((s >> b) & 1) << 1) | ((d >> b) & 1);
                r |= static_cast<std::uint32_t>((op >> index) & 1) << b;
            }
            dst.setPixel(px, py, r);
        }
}

}  // namespace pixelstest
