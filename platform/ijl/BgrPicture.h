// A caller's pixel block as the codec sees it: 3 bytes a pixel (B, G, R),
// rows padded, stored top-down or bottom-up.
#pragma once

#include <cstddef>

namespace ijl {

struct BgrPicture {
    unsigned char* bytes = nullptr;
    int width = 0;   // pixels, > 0
    int height = 0;  // rows, > 0
    std::size_t padBytes = 0;
    bool bottomUp = false;  // memory row 0 holds the picture's bottom row

    std::size_t stride() const { return static_cast<std::size_t>(width) * 3 + padBytes; }

    // Start of the picture's row `y` (0 = top) in memory.
    unsigned char* row(int y) const {
        const int memoryRow = bottomUp ? height - 1 - y : y;
        return bytes + static_cast<std::size_t>(memoryRow) * stride();
    }
};

}  // namespace ijl
