// Windows bitmap files built byte by byte for the picture tests, so that
// what the runtime reads is fixed by the test and not by the runtime's own writer.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/win32/types/GdiTypes.h"

namespace runtimetest {

// Low byte first whatever the host's byte order, as bitmap files need: 0x1234 becomes 34 12. Bits
// above the lowest 16 are dropped.
inline void put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}
inline void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}
// Reads four bytes without a bounds check, so at + 3 must lie inside the vector. The casts come
// before the shifts so that a high top byte does not reach the sign bit of an int.
inline std::uint32_t get32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return static_cast<std::uint32_t>(b[at]) | (static_cast<std::uint32_t>(b[at + 1]) << 8) |
           (static_cast<std::uint32_t>(b[at + 2]) << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}
inline std::uint16_t get16(const std::vector<std::uint8_t>& b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

struct BmpLayout {
    int width = 0;
    // Stays positive for top-down pictures too; makeBmp() writes the minus sign itself.
    int height = 0;
    int bitCount = 24;  // 8, 24 or 32
    bool topDown = false;
    std::vector<COLORREF> palette;  // 8-bit only; biClrUsed is its size
    // Colour (24/32-bit) or palette index (8-bit) of picture pixel (x, y), y from the top.
    std::function<std::uint32_t(int, int)> pixel;
};

inline std::vector<std::uint8_t> makeBmp(const BmpLayout& s) {
    // Rows are rounded up to whole 32-bit units: 3 pixels of 24 bits are 72 bits, which gives 12
    // bytes, 3 of them padding.
    const std::size_t stride =
        ((static_cast<std::size_t>(s.width) * static_cast<std::size_t>(s.bitCount) + 31) / 32) * 4;
    const std::size_t paletteBytes = s.bitCount == 8 ? s.palette.size() * 4 : 0;
    // The file header is 14 bytes and the info header 40; the pixels follow the palette.
    const std::size_t offBits = 14 + 40 + paletteBytes;
    const std::size_t size = offBits + stride * static_cast<std::size_t>(s.height);
    std::vector<std::uint8_t> out;
    out.push_back('B');
    out.push_back('M');
    put32(out, static_cast<std::uint32_t>(size));
    put32(out, 0);
    put32(out, static_cast<std::uint32_t>(offBits));
    put32(out, 40);
    put32(out, static_cast<std::uint32_t>(s.width));
    // A negative height marks a top-down picture; the cast keeps its two's complement bits.
    put32(out, static_cast<std::uint32_t>(s.topDown ? -s.height : s.height));
    put16(out, 1);
    put16(out, static_cast<std::uint32_t>(s.bitCount));
    put32(out, 0);
    put32(out, static_cast<std::uint32_t>(stride * static_cast<std::size_t>(s.height)));
    put32(out, 3780);
    put32(out, 3780);
    put32(out, s.bitCount == 8 ? static_cast<std::uint32_t>(s.palette.size()) : 0);
    put32(out, 0);
    if (s.bitCount == 8)
        for (COLORREF c : s.palette) {
            // Palette entries are stored blue, green, red and a zero byte, the reverse of a
            // COLORREF's byte order.
            out.push_back(static_cast<std::uint8_t>(GetBValue(c)));
            out.push_back(static_cast<std::uint8_t>(GetGValue(c)));
            out.push_back(static_cast<std::uint8_t>(GetRValue(c)));
            out.push_back(0);
        }
    for (int row = 0; row < s.height; ++row) {
        // Bottom-up files begin with the lowest row, so with height 4 row 0 takes y = 3.
        const int y = s.topDown ? row : s.height - 1 - row;
        const std::size_t start = out.size();
        for (int x = 0; x < s.width; ++x) {
            const std::uint32_t v = s.pixel(x, y);
            if (s.bitCount == 8) {
                out.push_back(static_cast<std::uint8_t>(v));
                continue;
            }
            out.push_back(static_cast<std::uint8_t>(GetBValue(v)));
            out.push_back(static_cast<std::uint8_t>(GetGValue(v)));
            out.push_back(static_cast<std::uint8_t>(GetRValue(v)));
            if (s.bitCount == 32) out.push_back(0xFF);
        }
        // Pads the row with zeros to the full stride, so the next one starts on a four-byte
        // boundary of the pixel data.
        out.resize(start + stride, 0);
    }
    return out;
}

}  // namespace runtimetest
