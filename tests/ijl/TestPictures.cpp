/*
 * Makes the synthetic pictures the codec tests encode, and converts between picture order and the
 * padded, possibly bottom-up rows of a caller's block. A test lays a picture out with toDib, lets
 * the module fill a blankDib, reads that back with fromDib and measures the error with compare.
 * Blocks start out filled with kPadFill, and padUntouched relies on that.
 */
#include "tests/ijl/TestPictures.h"

#include <algorithm>
#include <cstdlib>

namespace ijltest {
namespace {

// Linear from low at position 0 to high at length - 1, rounded down: ramp(32, 64, 50, 200) is 50 +
// 4800 / 63 = 126. A length of 1 uses a span of 1, which avoids a division by zero and yields low.
unsigned char ramp(int position, int length, int low, int high) {
    const int span = length > 1 ? length - 1 : 1;
    return static_cast<unsigned char>(low + (high - low) * position / span);
}

}  // namespace

Picture colourPicture(int width, int height) {
    Picture picture{width, height, std::vector<unsigned char>(static_cast<std::size_t>(width) * height * 3)};
    // 240 rows give a band of 30 and 50 rows one of 6; below 8 rows the division gives 0, so one
    // row is kept.
    const int bandRows = height / 8 > 0 ? height / 8 : 1;
    unsigned char* p = picture.bgr.data();
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x, p += 3) {
            if (y < bandRows) {
                p[0] = 40;
                p[1] = 40;
                p[2] = 210;
            } else {
                // Blue changes only across and green only down, so mirrored, shifted or swapped
                // channels all show up as differences.
                p[0] = ramp(x, width, 50, 200);
                p[1] = ramp(y, height, 60, 190);
                p[2] = 90;
            }
        }
    }
    return picture;
}

Picture greyPicture(int width, int height) {
    Picture picture{width, height, std::vector<unsigned char>(static_cast<std::size_t>(width) * height * 3)};
    unsigned char* p = picture.bgr.data();
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x, p += 3) {
            // The sum is formed as int, so it cannot wrap; values run from (30 + 20) / 2 = 25 up
            // to (220 + 230) / 2 = 225.
            const auto value = static_cast<unsigned char>((ramp(x, width, 30, 220) + ramp(y, height, 20, 230)) / 2);
            p[0] = p[1] = p[2] = value;
        }
    }
    return picture;
}

Dib blankDib(int width, int height, int pad, bool bottomUp) {
    Dib dib{width, height, pad, bottomUp, {}};
    dib.bytes.assign(dib.stride() * height, kPadFill);
    return dib;
}

Dib toDib(const Picture& picture, int pad, bool bottomUp) {
    Dib dib = blankDib(picture.width, picture.height, pad, bottomUp);
    const std::size_t rowBytes = static_cast<std::size_t>(picture.width) * 3;
    for (int y = 0; y < picture.height; ++y) {
        // In a bottom-up block of 50 rows, picture row 0 goes to memory row 49. Only pixel bytes
        // are copied, so the pad keeps its fill.
        const int memoryRow = bottomUp ? picture.height - 1 - y : y;
        std::copy_n(picture.bgr.begin() + static_cast<std::ptrdiff_t>(rowBytes * y), rowBytes,
                    dib.bytes.begin() + static_cast<std::ptrdiff_t>(dib.stride() * memoryRow));
    }
    return dib;
}

Picture fromDib(const Dib& dib) {
    Picture picture{dib.width, dib.height,
                    std::vector<unsigned char>(static_cast<std::size_t>(dib.width) * dib.height * 3)};
    const std::size_t rowBytes = static_cast<std::size_t>(dib.width) * 3;
    for (int y = 0; y < dib.height; ++y) {
        // The mapping of toDib is its own inverse, so the same formula brings the rows back.
        const int memoryRow = dib.bottomUp ? dib.height - 1 - y : y;
        std::copy_n(dib.bytes.begin() + static_cast<std::ptrdiff_t>(dib.stride() * memoryRow), rowBytes,
                    picture.bgr.begin() + static_cast<std::ptrdiff_t>(rowBytes * y));
    }
    return picture;
}

// Checks memory rows, so orientation does not matter. For width 101 and pad 1, the pad byte of row
// 2 is at 2 × 304 + 303 = 911. With no padding the result is true.
bool padUntouched(const Dib& dib) {
    const std::size_t rowBytes = static_cast<std::size_t>(dib.width) * 3;
    for (int row = 0; row < dib.height; ++row) {
        for (int i = 0; i < dib.pad; ++i) {
            if (dib.bytes[dib.stride() * row + rowBytes + i] != kPadFill) {
                return false;
            }
        }
    }
    return true;
}

Difference compare(const Picture& a, const Picture& b) {
    Difference difference;
    // Pictures of different length, or empty ones, get the largest possible difference, so they
    // fail both tolerances instead of passing as equal; this also keeps the division below from a
    // zero size.
    if (a.bgr.size() != b.bgr.size() || a.bgr.empty()) {
        difference.mean = 255;
        difference.max = 255;
        return difference;
    }
    long long total = 0;
    for (std::size_t i = 0; i < a.bgr.size(); ++i) {
        const int d = std::abs(int{a.bgr[i]} - int{b.bgr[i]});
        total += d;
        if (d > difference.max) {
            difference.max = d;
        }
    }
    // Averaged over channel bytes, not pixels, to match the unit of kMeanTolerance.
    difference.mean = static_cast<double>(total) / static_cast<double>(a.bgr.size());
    return difference;
}

}  // namespace ijltest
