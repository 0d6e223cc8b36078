#include "platform/win32/pixels/RowConvert.h"

#include <cstring>

namespace win32::pixels {

namespace {

inline std::uint32_t load(const std::uint8_t* p) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

inline void store(std::uint8_t* p, std::uint32_t v) { std::memcpy(p, &v, 4); }

}  // namespace

// Four pixels at a time: four 32-bit words become three, and back. The
// words are little-endian, so a pixel's blue byte is its word's lowest.
void rowBgrx32ToBgr24(const std::uint8_t* src, std::uint8_t* dst, int n) {
    int i = 0;
    for (; i + 4 <= n; i += 4, src += 16, dst += 12) {
        const std::uint32_t a = load(src), b = load(src + 4), c = load(src + 8), d = load(src + 12);
        store(dst, (a & 0x00FFFFFFu) | (b << 24));
        store(dst + 4, ((b >> 8) & 0x0000FFFFu) | (c << 16));
        store(dst + 8, ((c >> 16) & 0x000000FFu) | (d << 8));
    }
    for (; i < n; ++i, src += 4, dst += 3) {
        dst[0] = src[0];
        dst[1] = src[1];
        dst[2] = src[2];
    }
}

void rowBgr24ToBgrx32(const std::uint8_t* src, std::uint8_t* dst, int n) {
    int i = 0;
    for (; i + 4 <= n; i += 4, src += 12, dst += 16) {
        const std::uint32_t p = load(src), q = load(src + 4), r = load(src + 8);
        store(dst, p & 0x00FFFFFFu);
        store(dst + 4, (p >> 24) | ((q & 0x0000FFFFu) << 8));
        store(dst + 8, (q >> 16) | ((r & 0x000000FFu) << 16));
        store(dst + 12, r >> 8);
    }
    for (; i < n; ++i, src += 3, dst += 4) {
        dst[0] = src[0];
        dst[1] = src[1];
        dst[2] = src[2];
        dst[3] = 0;
    }
}

}  // namespace win32::pixels
