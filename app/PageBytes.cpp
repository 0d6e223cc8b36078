#include "app/PageBytes.h"

#include <algorithm>
#include <cstddef>
#include <iterator>

namespace app {

namespace {

bool isExif(const std::vector<std::uint8_t>& jpeg, std::size_t segment, std::size_t end) {
    static constexpr std::uint8_t kExif[] = {'E', 'x', 'i', 'f', 0, 0};
    return end - (segment + 4) >= std::size(kExif) &&
           std::equal(std::begin(kExif), std::end(kExif), jpeg.begin() + static_cast<std::ptrdiff_t>(segment + 4));
}

}  // namespace

std::vector<std::uint8_t> pictureBytes(std::vector<std::uint8_t> jpeg) {
    if (jpeg.size() < 4 || jpeg[0] != 0xFF || jpeg[1] != 0xD8) return jpeg;
    // The segments before the picture's scan: FF, a marker, a big-endian
    // length that counts itself. The scan itself is left as it is.
    std::size_t at = 2;
    while (at + 4 <= jpeg.size() && jpeg[at] == 0xFF && jpeg[at + 1] != 0xDA) {
        const std::size_t end = at + 2 + (std::size_t{jpeg[at + 2]} << 8 | jpeg[at + 3]);
        if (end > jpeg.size() || end < at + 4) return jpeg;
        if (jpeg[at + 1] == 0xE1 && isExif(jpeg, at, end)) {
            jpeg.erase(jpeg.begin() + static_cast<std::ptrdiff_t>(at), jpeg.begin() + static_cast<std::ptrdiff_t>(end));
            continue;
        }
        at = end;
    }
    return jpeg;
}

}  // namespace app
