/*
 * Decodes a document one character at a time, moving a byte offset forward over memory the
 * document owns, so the document must outlive the decoder. Each call to next picks a reader by
 * encoding, then folds line ends into a single line feed, whichever reader the character came
 * from. Input that does not decode still moves the offset, so a loop over next comes to an end.
 */
#include "platform/notepad/engine/Decoder.h"

#include <algorithm>

#include "platform/notepad/engine/Utf8.h"

namespace notepad {

namespace {
constexpr char32_t kReplacement = 0xFFFD;
constexpr char32_t kCr = 0x0D;
constexpr char32_t kLf = 0x0A;
}  // namespace

Decoder::Decoder(const Document& document, std::uint64_t offset)
    : Decoder(document.bytes(), document.size(), document.encoding(), document.byteTable(), document.textBegin(),
              offset) {}

Decoder Decoder::overFile(const Document& document, std::uint64_t offset) {
    return Decoder(document.fileBytes(), document.fileSize(), document.encoding(), document.byteTable(),
                   document.fileTextBegin(), offset);
}

// The clamp keeps a start past the end at the end, where next returns false at once.
Decoder::Decoder(const std::uint8_t* data, std::uint64_t size, Encoding encoding, const ByteTable* table,
                 std::uint64_t textBegin, std::uint64_t offset)
    : data_(data), size_(size), encoding_(encoding), table_(table), offset_(std::clamp(offset, textBegin, size)) {}

bool Decoder::next(DecodedChar& out) {
    if (atEnd()) return false;
    char32_t c = 0;
    switch (encoding_) {
    case Encoding::Utf8:
        c = nextUtf8();
        break;
    case Encoding::Ansi1251:
    case Encoding::SingleByte:
        c = (*table_)[data_[offset_++]];
        break;
    case Encoding::Utf16Le:
    case Encoding::Utf16Be:
        c = nextUtf16();
        break;
    }
    if (c == kCr) {
        // CR LF is one break; the LF is a single byte in the 8-bit
        // encodings and one code unit in UTF-16.
        const bool wide = encoding_ == Encoding::Utf16Le || encoding_ == Encoding::Utf16Be;
        const std::uint64_t unit = wide ? 2 : 1;
        // The size check comes first, so a CR that ends the shown range does not look at bytes
        // beyond it.
        if (size_ - offset_ >= unit && (wide ? unitAt(offset_) : data_[offset_]) == kLf) offset_ += unit;
        c = kLf;
    }
    // The offset handed out lies past a swallowed LF too: CR LF at byte 10 of an 8-bit text gives
    // 12.
    out = {c, offset_};
    return true;
}

char32_t Decoder::nextUtf8() {
    // Most of a text is one- and two-byte sequences (Latin, Cyrillic): those
    // are read here, the rest by the strict reader.
    const std::uint8_t* p = data_ + offset_;
    const std::uint64_t left = size_ - offset_;
    if (p[0] < 0x80) {
        ++offset_;
        return p[0];
    }
    // Lead bytes C0 and C1 could only start overlong forms, so the range begins at C2. D0 96 gives
    // 0x10 << 6 | 0x16, which is U+0416.
    if (p[0] >= 0xC2 && p[0] <= 0xDF && left >= 2 && (p[1] & 0xC0) == 0x80) {
        offset_ += 2;
        return (static_cast<char32_t>(p[0] & 0x1F) << 6) | (p[1] & 0x3F);
    }
    const Utf8Char ch = readUtf8(data_ + offset_, static_cast<std::size_t>(size_ - offset_));
    if (ch.status != Utf8Status::Ok) {
        // Just one byte is skipped, so a valid character right after a bad lead byte is still
        // found.
        ++offset_;
        return kReplacement;
    }
    offset_ += static_cast<std::uint64_t>(ch.length);
    return ch.codePoint;
}

char32_t Decoder::unitAt(std::uint64_t offset) const {
    const std::uint8_t a = data_[offset], b = data_[offset + 1];
    return encoding_ == Encoding::Utf16Le ? static_cast<char32_t>(a | (b << 8)) : static_cast<char32_t>((a << 8) | b);
}

char32_t Decoder::nextUtf16() {
    if (size_ - offset_ < 2) {
        offset_ = size_;  // the odd last byte of the file
        return kReplacement;
    }
    const char32_t unit = unitAt(offset_);
    offset_ += 2;
    // A low surrogate with no high one before it.
    if (unit >= 0xDC00 && unit <= 0xDFFF) return kReplacement;
    if (unit < 0xD800 || unit > 0xDBFF) return unit;
    if (size_ - offset_ < 2) return kReplacement;
    const char32_t low = unitAt(offset_);
    // The second unit is not consumed here: it may be an ordinary character, and the next call
    // reads it afresh.
    if (low < 0xDC00 || low > 0xDFFF) return kReplacement;
    offset_ += 2;
    // Each surrogate carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600.
    return 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
}

}  // namespace notepad
