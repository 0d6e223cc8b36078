// JPEG pictures for LoadPicture, decoded with libjpeg.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "platform/runtime/ImageData.h"

namespace runtime {

bool looksLikeJpeg(std::span<const std::uint8_t> bytes);
// Empty when libjpeg cannot decode the data.
std::optional<ImageData> decodeJpeg(std::span<const std::uint8_t> bytes);

}  // namespace runtime
