// A rectangle of pixels in one of the machine's three formats. This is the
// pixel layer under the GDI functions: it knows nothing about handles,
// device contexts or windows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

namespace win32::pixels {

enum class Format {
    Mono1,   // 1 bit a pixel, rows padded to 16 bits, top-down; 1 = white
    Bgr24,   // 3 bytes a pixel (blue, green, red), rows padded to 4 bytes, bottom-up
    Bgrx32,  // 4 bytes a pixel (blue, green, red, unused), top-down: the screen's format
};

int bitsPerPixel(Format f);

// Row stride in bytes of a surface of the given width and format.
std::size_t strideFor(Format f, int width);

struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;   // exclusive
    int bottom = 0;  // exclusive

    int width() const { return right - left; }
    int height() const { return bottom - top; }
    bool empty() const { return right <= left || bottom <= top; }
    bool contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
    bool operator==(const Rect&) const = default;
};

inline Rect intersect(const Rect& a, const Rect& b) {
    const Rect r{a.left > b.left ? a.left : b.left, a.top > b.top ? a.top : b.top,
                 a.right < b.right ? a.right : b.right, a.bottom < b.bottom ? a.bottom : b.bottom};
    return r.empty() ? Rect{} : r;
}

class Surface {
public:
    Surface() = default;
    // Owned, zero-filled memory.
    Surface(int width, int height, Format format);
    struct Uncleared {};
    // Owned memory that is not cleared: the maker writes every byte of it
    // before anything reads it.
    Surface(int width, int height, Format format, Uncleared);
    struct Borrowed {};
    // The pixels in memory of the caller's, strideFor(format, width) × height
    // bytes, which it keeps and frees: the tests lay surfaces against guard
    // pages with it.
    Surface(int width, int height, Format format, std::uint8_t* bits, Borrowed);
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;
    Surface(Surface&&) noexcept;
    Surface& operator=(Surface&&) noexcept;
    ~Surface();

    int width() const { return width_; }
    int height() const { return height_; }
    Format format() const { return format_; }
    std::size_t stride() const { return stride_; }
    std::size_t byteSize() const { return stride_ * static_cast<std::size_t>(height_); }
    bool valid() const { return bits_ != nullptr; }
    Rect bounds() const { return Rect{0, 0, width_, height_}; }

    std::uint8_t* bits() { return bits_; }
    const std::uint8_t* bits() const { return bits_; }

    // Start of the picture row y, counted from the top, whatever the memory order.
    std::uint8_t* row(int y) { return bits_ + static_cast<std::size_t>(memoryRow(y)) * stride_; }
    const std::uint8_t* row(int y) const { return bits_ + static_cast<std::size_t>(memoryRow(y)) * stride_; }

    // Colour of one pixel as 0x00BBGGRR (COLORREF order).
    std::uint32_t pixel(int x, int y) const;
    void setPixel(int x, int y, std::uint32_t colorref);
    // setPixel of a pixel known to lie inside a 32-bit surface: the screen's
    // single pixels, set a call at a time, take no format or bounds test.
    void setInside32(int x, int y, std::uint32_t colorref) {
        const std::uint32_t v = ((colorref & 0xFF) << 16) | (colorref & 0xFF00) | ((colorref >> 16) & 0xFF);
        std::memcpy(bits_ + static_cast<std::size_t>(y) * stride_ + static_cast<std::size_t>(x) * 4, &v, 4);
    }

    // Fills a rectangle (clipped to the surface) with one colour.
    void fill(const Rect& r, std::uint32_t colorref);

private:
    int memoryRow(int y) const { return format_ == Format::Bgr24 ? height_ - 1 - y : y; }

    int width_ = 0;
    int height_ = 0;
    Format format_ = Format::Bgrx32;
    std::size_t stride_ = 0;
    std::uint8_t* bits_ = nullptr;
    bool owned_ = true;  // bits_ came from malloc and is freed with the surface
};

// Colour conversions used by blits between formats of differing depth.
// A monochrome destination takes 1 where the source colour equals
// monoBackground; a monochrome source gives monoForeground for 0 and
// monoBackground for 1.
struct MonoColours {
    std::uint32_t foreground = 0x000000;  // text colour of the destination
    std::uint32_t background = 0xFFFFFF;  // background colour of the source/destination
};

// Copies a width × height block from (sx, sy) of src to (dx, dy) of dst,
// applying the ternary raster operation rop (its high byte selects the
// function of pattern, source and destination). The block is clipped to
// both surfaces. brush is the solid pattern colour (COLORREF).
void blit(Surface& dst, int dx, int dy, int width, int height, const Surface* src, int sx, int sy, std::uint32_t rop,
          std::uint32_t brush, const MonoColours& mono);

// Writes one colour into the pixels where the 8-bit coverage mask is non-zero,
// blending by coverage (for anti-aliased text). mask is maskWidth × maskHeight,
// its rows maskPitch bytes apart; it lands with its top-left corner at (x, y)
// and is clipped to clip and the surface.
void blendMask(Surface& dst, int x, int y, const std::uint8_t* mask, int maskWidth, int maskHeight, int maskPitch,
               std::uint32_t colorref, const Rect& clip);

}  // namespace win32::pixels
