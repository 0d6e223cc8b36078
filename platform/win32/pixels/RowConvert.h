// Converting rows between the screen's 32-bit pixels and 24-bit DIB pixels.
#pragma once

#include <cstdint>

namespace win32::pixels {

// n pixels of blue, green, red, unused to n pixels of blue, green, red.
void rowBgrx32ToBgr24(const std::uint8_t* src, std::uint8_t* dst, int n);
// n pixels of blue, green, red to n pixels of blue, green, red, 0.
void rowBgr24ToBgrx32(const std::uint8_t* src, std::uint8_t* dst, int n);

}  // namespace win32::pixels
