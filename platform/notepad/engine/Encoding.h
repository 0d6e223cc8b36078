// Which character encoding a document is in: told from its first bytes, or
// named by the user.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/notepad/engine/ByteTable.h"
#include "platform/win32/Result.h"

namespace notepad {

enum class Encoding {
    Utf8,
    Utf16Le,
    Utf16Be,
    Ansi1251,    // the machine's ANSI code page
    SingleByte,  // another 8-bit encoding, read through its table
};

struct EncodingGuess {
    Encoding encoding = Encoding::Utf8;
    std::size_t bomSize = 0;                 // bytes of byte-order mark before the text
    std::string name;                        // as iconv names it: "UTF-8", "CP1251", "KOI8-R", ...
    std::shared_ptr<const ByteTable> table;  // the characters of the 8-bit encodings
};

// Bytes of the document's start that the guess may look at, so that the
// time to show a document does not grow with its size.
inline constexpr std::size_t kSniffBytes = 64 * 1024;

// A byte-order mark decides. Without one, within the first kSniffBytes:
// NUL bytes that all fall on the odd (or all on the even) positions, often
// enough for a text of mostly Latin letters, digits and spaces, make it
// UTF-16 LE (BE); well-formed UTF-8 is UTF-8 (a sequence cut by that limit,
// not by the end of the file, counts as well-formed); otherwise the
// single-byte encoding the charset detector names, except that a text whose
// high bytes make words of their own is read in the Cyrillic code page that
// reads it as the most Russian text; the ANSI code page when nothing else
// fits.
EncodingGuess detectEncoding(const std::uint8_t* data, std::uint64_t size);

// The encoding iconv knows by `name`; UTF-8 and UTF-16 skip their own
// byte-order mark at the start of data. Why not for a name iconv does not
// know or an encoding the Notepad stand-in cannot read.
win32::Result<EncodingGuess> namedEncoding(const std::string& name, const std::uint8_t* data, std::uint64_t size);

}  // namespace notepad
