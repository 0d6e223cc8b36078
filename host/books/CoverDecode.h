// A cover's picture file (JPEG, PNG or GIF, told from its first bytes)
// decoded to plain RGB, its transparent parts on white. The picture's size
// is checked from its header before anything is decoded, so a small file
// that would inflate to a huge picture is refused at once.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/win32/Result.h"

namespace host::books {

struct RgbPicture {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;  // rows top-down, three bytes a pixel: red, green, blue
};

// At most this many pixels, and no side longer than kCoverSide.
inline constexpr std::uint64_t kCoverPixels = 24'000'000;
inline constexpr int kCoverSide = 16'384;

win32::Result<RgbPicture> decodeCover(std::string_view file);

}  // namespace host::books
