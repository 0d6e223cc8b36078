#include "platform/win32/pixels/Surface.h"

#include "platform/win32/pixels/RowConvert.h"
#include "platform/win32/pixels/VectorLevel.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define FOLIVEX_BLEND_WIDE 1
#endif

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

// A negative width counts as 0. A monochrome row of 17 pixels takes two 16-bit units, 4 bytes; a
// 24-bit row of 5 pixels has 15 bytes of colour and is padded to 16.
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

Surface::Surface(int width, int height, Format format)
    : width_(std::max(width, 0)), height_(std::max(height, 0)), format_(format), stride_(strideFor(format, width)) {
    const std::size_t n = byteSize();
    // calloc: large surfaces stay untouched pages until drawn on.
    bits_ = static_cast<std::uint8_t*>(std::calloc(n == 0 ? 1 : n, 1));
    // An empty surface still asks for one byte, because an allocation of 0 bytes may return null
    // and would be taken for lack of memory here. So a surface of no size is valid() too.
    if (bits_ == nullptr) throw std::bad_alloc();
}

// Same sizes and failure as above, but the contents, row padding included, are indeterminate until
// written.
Surface::Surface(int width, int height, Format format, Uncleared)
    : width_(std::max(width, 0)), height_(std::max(height, 0)), format_(format), stride_(strideFor(format, width)) {
    const std::size_t n = byteSize();
    bits_ = static_cast<std::uint8_t*>(std::malloc(n == 0 ? 1 : n));
    if (bits_ == nullptr) throw std::bad_alloc();
}

Surface::Surface(int width, int height, Format format, std::uint8_t* bits, Borrowed)
    : width_(std::max(width, 0)), height_(std::max(height, 0)), format_(format), stride_(strideFor(format, width)),
      bits_(bits), owned_(false) {}

Surface::Surface(Surface&& o) noexcept
    : width_(o.width_), height_(o.height_), format_(o.format_), stride_(o.stride_), bits_(o.bits_), owned_(o.owned_) {
    o.bits_ = nullptr;
    o.width_ = o.height_ = 0;
    o.stride_ = 0;
}

Surface& Surface::operator=(Surface&& o) noexcept {
    if (this != &o) {
        if (owned_) std::free(bits_);
        width_ = o.width_;
        height_ = o.height_;
        format_ = o.format_;
        stride_ = o.stride_;
        bits_ = o.bits_;
        owned_ = o.owned_;
        o.bits_ = nullptr;
        o.width_ = o.height_ = 0;
        o.stride_ = 0;
    }
    return *this;
}

Surface::~Surface() {
    if (owned_) std::free(bits_);
}

namespace {

// Gives the colour as 0x00BBGGRR from bytes stored blue first. x must lie within the row.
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
        // The leftmost pixel is a byte's highest bit: x = 10 is bit 5 of byte 1.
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
        // The unused byte is kept 0, as fill also leaves it.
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
        // Any colour but black sets the bit. Matching against a background colour is the work of
        // convert, which has to run before this.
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
    // Each bit of op is one line of a truth table, with i = 4 * pattern + 2 * source +
    // destination. For 0xCC the bits 2, 3, 6 and 7 are set, just those where the source bit is 1,
    // so the result is the source.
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
// Compares table entries that differ only in the source bit; if each pair agrees, the source has
// no influence. 0xCC gives 0x33 against 0 and so reads it; 0xF0 gives 0x30 on both sides and does
// not. usesDest pairs neighbouring entries in the same way.
inline bool usesSource(std::uint8_t op) { return ((op >> 2) & 0x33) != (op & 0x33); }

// Converts a colour read from a surface of format `from` for writing into `to`.
inline std::uint32_t convert(std::uint32_t c, Format from, Format to, const MonoColours& mono) {
    // Equal formats skip the colour mapping, so a monochrome to monochrome copy keeps its bits
    // whatever mono holds.
    if (from == to) return c;
    // Only an exact match with the background gives white; a nearly equal colour becomes black.
    // The top byte is left out of the comparison.
    if (to == Format::Mono1) return (c & 0xFFFFFFu) == (mono.background & 0xFFFFFFu) ? 0xFFFFFFu : 0u;
    if (from == Format::Mono1) return c != 0 ? mono.background : mono.foreground;
    return c;
}

// Sets or clears the bits of pixels [left, right) of a monochrome row.
void fillMonoSpan(std::uint8_t* row, int left, int right, bool white) {
    while (left < right && (left & 7) != 0) writePixel(row, Format::Mono1, left++, white ? 0xFFFFFFu : 0u);
    while (right > left && (right & 7) != 0) writePixel(row, Format::Mono1, --right, white ? 0xFFFFFFu : 0u);
    // Both ends now lie on byte boundaries. For pixels 3 to 20 the loops set 3 to 7 and 16 to 20
    // singly, and one whole byte is left for memset.
    if (right > left) std::memset(row + (left >> 3), white ? 0xFF : 0x00, static_cast<std::size_t>(right - left) >> 3);
}

}  // namespace

std::uint32_t Surface::pixel(int x, int y) const {
    // The answer for a point outside cannot be mistaken for a colour, since a colour read from a
    // surface has a top byte of 0.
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
    const auto n = static_cast<std::size_t>(c.width());
    switch (format_) {
    case Format::Bgrx32: {
        // Swaps red and blue, because a little-endian word has its lowest byte first in memory.
        // Pure red, 0x0000FF, becomes 0x00FF0000 and is stored as 0, 0, 255, 0.
        const std::uint32_t v = ((colorref & 0xFF) << 16) | (colorref & 0xFF00) | ((colorref >> 16) & 0xFF);
        // Whole rows of a top-down surface lie end to end: one run for all of them.
        if (n == static_cast<std::size_t>(width_)) {
            auto* p = reinterpret_cast<std::uint32_t*>(row(c.top));
            std::fill_n(p, n * static_cast<std::size_t>(c.height()), v);
            break;
        }
        for (int y = c.top; y < c.bottom; ++y) std::fill_n(reinterpret_cast<std::uint32_t*>(row(y)) + c.left, n, v);
        break;
    }
    case Format::Bgr24: {
        // The first row is laid out pixel by pixel, the others are copies of it.
        std::uint8_t* first = row(c.top) + static_cast<std::size_t>(c.left) * 3;
        for (std::size_t i = 0; i < n; ++i) {
            first[i * 3] = static_cast<std::uint8_t>(colorref >> 16);
            first[i * 3 + 1] = static_cast<std::uint8_t>(colorref >> 8);
            first[i * 3 + 2] = static_cast<std::uint8_t>(colorref);
        }
        // Only the filled span is copied, so pixels beside it and the row padding stay as they
        // were.
        for (int y = c.top + 1; y < c.bottom; ++y)
            std::memcpy(row(y) + static_cast<std::size_t>(c.left) * 3, first, n * 3);
        break;
    }
    case Format::Mono1: {
        const bool white = (colorref & 0xFFFFFFu) != 0;
        for (int y = c.top; y < c.bottom; ++y) fillMonoSpan(row(y), c.left, c.right, white);
        break;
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
        // Whole rows without padding of two surfaces of one format lie end to
        // end in the same order in both: one copy for all of them.
        const std::size_t span = static_cast<std::size_t>(n) * static_cast<std::size_t>(bitsPerPixel(df) / 8);
        if (!same && sf == df && df != Format::Mono1 && span == dst.stride() && span == src->stride()) {
            std::uint8_t* d = std::min(dst.row(dy + y0), dst.row(dy + y1 - 1));
            const std::uint8_t* s = std::min(src->row(sy + y0), src->row(sy + y1 - 1));
            std::memcpy(d, s, span * static_cast<std::size_t>(rows));
            return;
        }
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

namespace {

// One channel blended by coverage in integer arithmetic, exact at a = 0 and a = 255.
inline std::uint8_t blendChannel(int colour, int under, int a) {
    // Adding 127 rounds to the nearest value instead of down. Colour 200 over 100 at coverage 128
    // sums to 38427 and gives 150.
    return static_cast<std::uint8_t>((colour * a + under * (255 - a) + 127) / 255);
}

// The fourth byte of a 32-bit pixel is not touched, so this serves 3-byte pixels as well.
inline void blendPixel(std::uint8_t* p, int cb, int cg, int cr, int a) {
    p[0] = blendChannel(cb, p[0], a);
    p[1] = blendChannel(cg, p[1], a);
    p[2] = blendChannel(cr, p[2], a);
}

#if defined(__SSE2__)

// Four 32-bit pixels blended by their four coverage bytes: the 16 bytes
// widen to 16-bit lanes, the unused byte has coverage 0 and so keeps its
// value, and the division by 255 is a multiplication that gives the same
// quotient for every sum that can occur.
class Blend4 {
public:
    Blend4(int cb, int cg, int cr) {
        // Blue goes lowest to match the byte order in memory. The channels must be 0 to 255, or
        // they would spill into one another.
        const __m128i colour = _mm_set1_epi32(cb | (cg << 8) | (cr << 16));
        colourLo_ = _mm_unpacklo_epi8(colour, _mm_setzero_si128());
        colourHi_ = _mm_unpackhi_epi8(colour, _mm_setzero_si128());
    }

    // Four pixels at `at`.
    void operator()(std::uint8_t* at, std::uint32_t cover) const {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(at),
                         blend(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)), cover));
    }

    // The last one to three pixels of a row at `at`, in the low lanes, with
    // no byte past them read or written.
    void tail(std::uint8_t* at, int count, std::uint32_t cover) const {
        std::uint32_t word;
        __m128i under;
        if (count == 1) {
            std::memcpy(&word, at, 4);
            under = _mm_cvtsi32_si128(static_cast<int>(word));
        } else {
            under = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(at));
            if (count == 3) {
                std::memcpy(&word, at + 8, 4);
                under = _mm_unpacklo_epi64(under, _mm_cvtsi32_si128(static_cast<int>(word)));
            }
        }
        const __m128i out = blend(under, cover);
        if (count == 1) {
            word = static_cast<std::uint32_t>(_mm_cvtsi128_si32(out));
            std::memcpy(at, &word, 4);
            return;
        }
        _mm_storel_epi64(reinterpret_cast<__m128i*>(at), out);
        if (count == 3) {
            word = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(out, 8)));
            std::memcpy(at + 8, &word, 4);
        }
    }

private:
    __m128i blend(__m128i under, std::uint32_t cover) const {
        const __m128i zero = _mm_setzero_si128();
        __m128i a = _mm_cvtsi32_si128(static_cast<int>(cover));
        a = _mm_unpacklo_epi8(a, a);
        a = _mm_unpacklo_epi16(a, a);
        a = _mm_and_si128(a, _mm_set1_epi32(0x00FFFFFF));
        const __m128i lo = half(_mm_unpacklo_epi8(under, zero), colourLo_, _mm_unpacklo_epi8(a, zero));
        const __m128i hi = half(_mm_unpackhi_epi8(under, zero), colourHi_, _mm_unpackhi_epi8(a, zero));
        return _mm_packus_epi16(lo, hi);
    }

    static __m128i half(__m128i under, __m128i colour, __m128i cover) {
        const __m128i rest = _mm_sub_epi16(_mm_set1_epi16(255), cover);
        // The two weights add up to 255, so the sum is at most 255 * 255 + 127 = 65152 and fits an
        // unsigned 16-bit lane; the low halves of the products are therefore the whole products.
        const __m128i sum = _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(colour, cover), _mm_mullo_epi16(under, rest)),
                                          _mm_set1_epi16(127));
        // mulhi shifts right by 16 and the last step by 7 more. The sum 38427 gives a high half of
        // 19289, and 19289 >> 7 is 150, the same as blendChannel.
        return _mm_srli_epi16(_mm_mulhi_epu16(sum, _mm_set1_epi16(static_cast<short>(0x8081))), 7);
    }

    __m128i colourLo_, colourHi_;
};

#endif

#if defined(FOLIVEX_BLEND_WIDE)

// (colour × cover + under × (255 − cover) + 127) / 255 in sixteen 16-bit lanes.
[[gnu::target("avx2,avx512vl,avx512bw")]] inline __m256i blendHalf8(__m256i under, __m256i colour, __m256i cover) {
    const __m256i sum =
        _mm256_add_epi16(_mm256_add_epi16(_mm256_mullo_epi16(colour, cover),
                                          _mm256_mullo_epi16(under, _mm256_sub_epi16(_mm256_set1_epi16(255), cover))),
                         _mm256_set1_epi16(127));
    return _mm256_srli_epi16(_mm256_mulhi_epu16(sum, _mm256_set1_epi16(static_cast<short>(0x8081))), 7);
}

// As Blend4, eight pixels at a time, with the same arithmetic in each lane.
// A glyph's row is mostly under eight pixels wide: its pixels and its
// coverage bytes are loaded and stored under a lane mask, so that no byte
// past the area's right edge or the mask row's end is read or written.
[[gnu::target("avx2,avx512vl,avx512bw")]] void blendRows32Wide(Surface& dst, const Rect& area, const std::uint8_t* m,
                                                               int pitch, int cb, int cg, int cr) {
    const int n = area.width();
    const __m256i zero = _mm256_setzero_si256();
    const __m256i colour = _mm256_set1_epi32(cb | (cg << 8) | (cr << 16));
    const __m256i colourLo = _mm256_unpacklo_epi8(colour, zero);
    const __m256i colourHi = _mm256_unpackhi_epi8(colour, zero);
    // Coverage byte j to the blue, green and red bytes of pixel j; the unused byte gets 0.
    const __m256i spread = _mm256_setr_epi8(0, 0, 0, -1, 1, 1, 1, -1, 2, 2, 2, -1, 3, 3, 3, -1, 4, 4, 4, -1, 5, 5, 5,
                                            -1, 6, 6, 6, -1, 7, 7, 7, -1);
    for (int py = area.top; py < area.bottom; ++py, m += pitch) {
        std::uint8_t* p = dst.row(py) + static_cast<std::size_t>(area.left) * 4;
        for (int i = 0; i < n; i += 8, p += 32) {
            const int count = n - i < 8 ? n - i : 8;
            const auto inside = static_cast<__mmask8>((1u << count) - 1);
            const __m128i coverBytes = _mm_maskz_loadu_epi8(inside, m + i);
            if (_mm_testz_si128(coverBytes, coverBytes)) continue;
            const __m256i a = _mm256_shuffle_epi8(_mm256_broadcastsi128_si256(coverBytes), spread);
            const __m256i under = _mm256_maskz_loadu_epi32(inside, p);
            const __m256i lo = blendHalf8(_mm256_unpacklo_epi8(under, zero), colourLo, _mm256_unpacklo_epi8(a, zero));
            const __m256i hi = blendHalf8(_mm256_unpackhi_epi8(under, zero), colourHi, _mm256_unpackhi_epi8(a, zero));
            _mm256_mask_storeu_epi32(p, inside, _mm256_packus_epi16(lo, hi));
        }
    }
}

bool canBlendWide() { return vectorLevel() >= VectorLevel::Avx512; }

#endif

// The rows of area under the mask rows from m, pitch bytes apart, on a
// 32-bit surface, four pixels at a time. A row's last one to three pixels go
// the wide way too, loaded and stored by themselves: nothing past the area's
// right edge is read or written, whatever lies there (the rest of the row
// outside the clip, or the surface's end).
void blendRows32(Surface& dst, const Rect& area, const std::uint8_t* m, int pitch, int cb, int cg, int cr) {
    const int n = area.width();
#if defined(FOLIVEX_BLEND_WIDE)
    if (canBlendWide()) {
        blendRows32Wide(dst, area, m, pitch, cb, cg, cr);
        return;
    }
#endif
#if defined(__SSE2__)
    const Blend4 blend4(cb, cg, cr);
    const int whole = n & ~3;
    const int tail = n - whole;
    for (int py = area.top; py < area.bottom; ++py, m += pitch) {
        std::uint8_t* p = dst.row(py) + static_cast<std::size_t>(area.left) * 4;
        for (int i = 0; i < whole; i += 4) {
            std::uint32_t cover;
            std::memcpy(&cover, m + i, 4);
            if (cover != 0) blend4(p + static_cast<std::size_t>(i) * 4, cover);
        }
        if (tail == 0) continue;
        std::uint32_t cover = m[whole];
        if (tail > 1) cover |= static_cast<std::uint32_t>(m[whole + 1]) << 8;
        if (tail > 2) cover |= static_cast<std::uint32_t>(m[whole + 2]) << 16;
        if (cover != 0) blend4.tail(p + static_cast<std::size_t>(whole) * 4, tail, cover);
    }
#else
    for (int py = area.top; py < area.bottom; ++py, m += pitch) {
        std::uint8_t* p = dst.row(py) + static_cast<std::size_t>(area.left) * 4;
        for (int i = 0; i < n; ++i)
            if (m[i] != 0) blendPixel(p + static_cast<std::size_t>(i) * 4, cb, cg, cr, m[i]);
    }
#endif
}

// p points at the first pixel to blend. blendRowMono takes the row's start and a column instead,
// because its pixels share bytes.
void blendRow24(std::uint8_t* p, const std::uint8_t* m, int n, int cb, int cg, int cr) {
    for (int i = 0; i < n; ++i)
        if (m[i] != 0) blendPixel(p + static_cast<std::size_t>(i) * 3, cb, cg, cr, m[i]);
}

// A monochrome pixel takes the colour where the coverage is at least half.
void blendRowMono(std::uint8_t* p, int left, const std::uint8_t* m, int n, std::uint32_t colorref) {
    for (int i = 0; i < n; ++i)
        if (m[i] >= 128) writePixel(p, Format::Mono1, left + i, colorref);
}

}  // namespace

void blendMask(Surface& dst, int x, int y, const std::uint8_t* mask, int maskWidth, int maskHeight, int maskPitch,
               std::uint32_t colorref, const Rect& clip) {
    // Clipping to the mask's own rectangle as well keeps the mask reads below inside its width and
    // height.
    const Rect area = intersect(intersect(clip, dst.bounds()), Rect{x, y, x + maskWidth, y + maskHeight});
    if (area.empty() || !dst.valid()) return;
    const int cr = static_cast<int>(colorref & 0xFF);
    const int cg = static_cast<int>((colorref >> 8) & 0xFF);
    const int cb = static_cast<int>((colorref >> 16) & 0xFF);
    // Skips the part of the mask that was clipped away: with x = -3 and area.left = 0, reading
    // starts at mask column 3.
    const std::uint8_t* first = mask + static_cast<std::ptrdiff_t>(area.top - y) * maskPitch + (area.left - x);
    if (dst.format() == Format::Bgrx32) {
        blendRows32(dst, area, first, maskPitch, cb, cg, cr);
        return;
    }
    const int n = area.width();
    const std::uint8_t* m = first;
    // The mask is walked from the top down, while row() finds the matching memory row even where
    // the surface is stored bottom-up.
    for (int py = area.top; py < area.bottom; ++py, m += maskPitch) {
        std::uint8_t* rowp = dst.row(py);
        if (dst.format() == Format::Bgr24)
            blendRow24(rowp + static_cast<std::size_t>(area.left) * 3, m, n, cb, cg, cr);
        else
            blendRowMono(rowp, area.left, m, n, colorref);
    }
}

}  // namespace win32::pixels
