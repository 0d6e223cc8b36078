// Pictures for the codec tests and their layout in a caller's pixel block.
#pragma once

#include <cstdint>
#include <vector>

namespace ijltest {

// Pixels in picture order (row 0 at the top), 3 bytes each: B, G, R, no padding.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> bgr;
};

// Smooth colour gradients with a saturated red band over the top eighth, so a
// picture stored upside down differs from the original everywhere.
Picture colourPicture(int width, int height);
// The same gradients in grey: B = G = R.
Picture greyPicture(int width, int height);

// A caller's block: rows of width × 3 bytes plus `pad` bytes, top-down or
// bottom-up (memory row 0 = bottom row).
struct Dib {
    int width = 0;
    int height = 0;
    int pad = 0;
    bool bottomUp = false;
    std::vector<unsigned char> bytes;

    std::size_t stride() const { return static_cast<std::size_t>(width) * 3 + pad; }
    std::int32_t dibHeight() const { return bottomUp ? -height : height; }
};

constexpr unsigned char kPadFill = 0xA5;

// Lays the picture out as a block; pad bytes hold kPadFill.
Dib toDib(const Picture& picture, int pad, bool bottomUp);
// A block of the given layout whose every byte (pixels and pad) is kPadFill.
Dib blankDib(int width, int height, int pad, bool bottomUp);
// Reads the pixels of a block back in picture order.
Picture fromDib(const Dib& dib);
// True when every pad byte still holds kPadFill.
bool padUntouched(const Dib& dib);

// Per-channel differences between two pictures of one size.
struct Difference {
    double mean = 0;
    int max = 0;
};
Difference compare(const Picture& a, const Picture& b);

// How far a decoded picture may lie from its original, per channel byte, after
// coding at quality 90 or more. Measured: mean under 3, max 45, the largest
// errors along the red band's edge where 4:2:0 halves the chroma rows. A
// picture stored upside down is off by about 40 on average.
constexpr double kMeanTolerance = 4.0;
constexpr int kMaxTolerance = 64;

}  // namespace ijltest
