// Reads a document's characters forward from a byte offset. Line ends
// (CR LF, LF, lone CR) come out as one '\n' each; bytes that do not decode
// come out as U+FFFD, one per bad byte (UTF-8) or stray byte (UTF-16).
#pragma once

#include <cstdint>

#include "platform/notepad/engine/Document.h"

namespace notepad {

struct DecodedChar {
    char32_t codePoint;
    std::uint64_t after;  // byte offset just past the character
};

class Decoder {
public:
    // offset must be a character boundary; offsets inside the byte-order
    // mark start at the text.
    Decoder(const Document& document, std::uint64_t offset);
    // Over the whole file the document is a part of, in file offsets.
    static Decoder overFile(const Document& document, std::uint64_t offset);

    bool atEnd() const { return offset_ >= size_; }
    std::uint64_t offset() const { return offset_; }

    // The next character; false at the end of the text.
    bool next(DecodedChar& out);

private:
    Decoder(const std::uint8_t* data, std::uint64_t size, Encoding encoding, const ByteTable* table,
            std::uint64_t textBegin, std::uint64_t offset);
    char32_t nextUtf8();
    char32_t nextUtf16();
    char32_t unitAt(std::uint64_t offset) const;

    const std::uint8_t* data_;
    std::uint64_t size_;
    Encoding encoding_;
    const ByteTable* table_;  // the 8-bit encodings' characters
    std::uint64_t offset_;
};

}  // namespace notepad
