// Window icons from .ico files: the 32 × 32 image, blended onto a colour.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "platform/runtime/ImageData.h"
#include "platform/win32/types/GdiTypes.h"

namespace runtime {

// The first 32 × 32 image of an icon file (32-bit with alpha, or 24-bit with
// its AND mask), blended onto `background`.
std::optional<ImageData> decodeIcon(std::span<const std::uint8_t> bytes, COLORREF background);

}  // namespace runtime
