// Windows bitmap files: reading the common uncompressed forms, writing 24-bit.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/runtime/ImageData.h"

namespace runtime {

bool looksLikeBmp(std::span<const std::uint8_t> bytes);
// Empty for data that is not a bitmap this reader handles (1, 4, 8, 24 and
// 32 bits a pixel, uncompressed, either row order).
std::optional<ImageData> decodeBmp(std::span<const std::uint8_t> bytes);
std::vector<std::uint8_t> encodeBmp24(const ImageData& image);

}  // namespace runtime
