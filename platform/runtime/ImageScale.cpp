#include "platform/runtime/ImageScale.h"

#include <algorithm>
#include <cmath>

namespace runtime {

namespace {

// Where a target pixel's centre falls among the source's: the two source
// pixels around it and the share of the second.
struct Tap {
    int first = 0, second = 0;
    double share = 0.0;
};

Tap tapFor(int target, int targetSize, int sourceSize) {
    const double at = (target + 0.5) * sourceSize / targetSize - 0.5;
    const double clamped = std::clamp(at, 0.0, static_cast<double>(sourceSize - 1));
    Tap t;
    t.first = static_cast<int>(std::floor(clamped));
    t.second = std::min(t.first + 1, sourceSize - 1);
    t.share = clamped - t.first;
    return t;
}

}  // namespace

ImageData scaleImage(const ImageData& image, int width, int height) {
    ImageData out;
    out.width = std::max(width, 1);
    out.height = std::max(height, 1);
    out.bgr.assign(out.stride() * static_cast<std::size_t>(out.height), 0);
    if (image.width < 1 || image.height < 1) return out;
    // Rows are bottom-up in both: row r of memory is the same share of the height in each.
    for (int y = 0; y < out.height; ++y) {
        const Tap ty = tapFor(y, out.height, image.height);
        const std::uint8_t* rowA = image.bgr.data() + static_cast<std::size_t>(ty.first) * image.stride();
        const std::uint8_t* rowB = image.bgr.data() + static_cast<std::size_t>(ty.second) * image.stride();
        std::uint8_t* dst = out.bgr.data() + static_cast<std::size_t>(y) * out.stride();
        for (int x = 0; x < out.width; ++x) {
            const Tap tx = tapFor(x, out.width, image.width);
            for (int c = 0; c < 3; ++c) {
                const auto px = [&](const std::uint8_t* row, int col) { return static_cast<double>(row[col * 3 + c]); };
                const double top = px(rowA, tx.first) * (1 - tx.share) + px(rowA, tx.second) * tx.share;
                const double bottom = px(rowB, tx.first) * (1 - tx.share) + px(rowB, tx.second) * tx.share;
                dst[x * 3 + c] = static_cast<std::uint8_t>(std::lround(top * (1 - ty.share) + bottom * ty.share));
            }
        }
    }
    return out;
}

}  // namespace runtime
