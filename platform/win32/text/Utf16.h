// Reading code points out of UTF-16 text.
#pragma once

#include <cstddef>
#include <string_view>

namespace win32::text {

struct Utf16Char {
    char32_t codePoint;
    std::size_t units;  // 1, or 2 for a surrogate pair
};

// The code point starting at text[pos] (pos < text.size()). A surrogate
// without its partner reads as U+FFFD.
Utf16Char decodeUtf16(std::u16string_view text, std::size_t pos);

}  // namespace win32::text
