// Reading one UTF-8 sequence, strictly: no overlong forms, no surrogates,
// nothing above U+10FFFF.
#pragma once

#include <cstddef>
#include <cstdint>

namespace notepad {

enum class Utf8Status {
    Ok,
    Invalid,    // the first byte does not start a well-formed sequence
    Truncated,  // a well-formed start that runs past the available bytes
};

struct Utf8Char {
    Utf8Status status;
    char32_t codePoint;  // valid when status is Ok
    int length;          // bytes taken when status is Ok
};

// Reads at p, looking at no more than available (>= 1) bytes.
Utf8Char readUtf8(const std::uint8_t* p, std::size_t available);

}  // namespace notepad
