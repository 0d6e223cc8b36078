// Which character encoding a document is in, told from its first bytes.
#pragma once

#include <cstddef>
#include <cstdint>

namespace notepad {

enum class Encoding {
    Utf8,
    Utf16Le,
    Utf16Be,
    Ansi1251,  // the machine's ANSI code page
};

struct EncodingGuess {
    Encoding encoding;
    std::size_t bomSize;  // bytes of byte-order mark before the text
};

// Bytes of the document's start that the guess may look at, so that the
// time to show a document does not grow with its size.
inline constexpr std::size_t kSniffBytes = 64 * 1024;

// A byte-order mark decides; without one the text is UTF-8 when its first
// kSniffBytes are well-formed UTF-8 (a sequence cut by that limit, not by the
// end of the file, counts as well-formed), and the ANSI code page otherwise.
EncodingGuess detectEncoding(const std::uint8_t* data, std::uint64_t size);

}  // namespace notepad
