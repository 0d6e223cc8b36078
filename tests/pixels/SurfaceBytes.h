// Surfaces filled with a known pattern, and their bytes, for comparing the
// pixel layer's results with a plain per-pixel version of the same rule.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/win32/pixels/Surface.h"

namespace pixelstest {

using win32::pixels::Format;
using win32::pixels::Surface;

inline const char* nameOf(Format f) {
    switch (f) {
    case Format::Mono1:
        return "Mono1";
    case Format::Bgr24:
        return "Bgr24";
    case Format::Bgrx32:
        return "Bgrx32";
    }
    return "?";
}

// Every byte differs from its neighbours, the padding and the unused byte of
// 32-bit pixels included, so a write to the wrong byte shows.
inline Surface patterned(int width, int height, Format format) {
    Surface s(width, height, format);
    for (std::size_t i = 0; i < s.byteSize(); ++i) s.bits()[i] = static_cast<std::uint8_t>(i * 37 + 11);
    return s;
}

inline Surface copyOf(const Surface& s) {
    Surface c(s.width(), s.height(), s.format());
    std::memcpy(c.bits(), s.bits(), s.byteSize());
    return c;
}

inline std::vector<std::uint8_t> bytesOf(const Surface& s) {
    return std::vector<std::uint8_t>(s.bits(), s.bits() + s.byteSize());
}

}  // namespace pixelstest
