// A decoded picture in memory: 24-bit rows, bottom-up, each padded to 4 bytes,
// the layout a 24-bit bottom-up DIB has.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace runtime {

struct ImageData {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> bgr;

    std::size_t stride() const { return (static_cast<std::size_t>(width) * 3 + 3) & ~static_cast<std::size_t>(3); }
};

// Pictures larger than this are refused as invalid rather than allocated.
constexpr std::size_t kMaxPictureBytes = 256u * 1024u * 1024u;

}  // namespace runtime
