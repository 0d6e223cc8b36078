/*
 * Builds a document from a mapped file and a byte range. open() maps the file and settles the
 * encoding from the whole file's bytes; the constructor then turns the range into an offset and a
 * size that stay within the file, and works out the text start and the binary flag once.
 */
#include "platform/notepad/engine/Document.h"

#include <algorithm>
#include <cstring>

namespace notepad {

namespace {

constexpr std::size_t kBinarySniffUnits16 = 32 * 1024;

bool hasNulByte(const std::uint8_t* p, std::uint64_t count) {
    return count > 0 && std::memchr(p, 0, static_cast<std::size_t>(count)) != nullptr;
}

bool hasNulUnit(const std::uint8_t* p, std::uint64_t count) {
    const std::uint64_t units = std::min<std::uint64_t>(count / 2, kBinarySniffUnits16);
    // Steps by whole units, since a single zero byte is normal in UTF-16: 41 00 is the letter A in
    // little-endian order.
    for (std::uint64_t i = 0; i < units; ++i)
        if (p[2 * i] == 0 && p[2 * i + 1] == 0) return true;
    return false;
}

bool isBreakUnit(std::uint32_t u) { return u == 0x0A || u == 0x0D; }

}  // namespace

Document::Document(std::unique_ptr<MappedFile> file, EncodingGuess guess, std::uint64_t begin,
                   std::optional<std::uint64_t> end)
    : file_(std::move(file)), guess_(std::move(guess)) {
    const std::uint64_t fileSize = file_->size();
    // The encoding is the whole file's, whatever part of it is shown.
    bomSize_ = std::min<std::uint64_t>(guess_.bomSize, fileSize);
    // A range from within the byte-order mark starts at the file's start.
    offset_ = begin <= guess_.bomSize ? 0 : std::min(begin, fileSize);
    // max() keeps the unsigned subtraction from wrapping when end lies before begin: in a 100-byte
    // file, begin 80 and end 50 give size 0.
    size_ = std::max(std::min(end.value_or(fileSize), fileSize), offset_) - offset_;
    // Capped by size_ because a range can end inside the mark; textSize below would wrap
    // otherwise.
    textBegin_ = offset_ == 0 ? std::min<std::uint64_t>(guess_.bomSize, size_) : 0;
    const std::uint8_t* data = bytes();
    const std::uint8_t* text = data ? data + textBegin_ : nullptr;
    const std::uint64_t textSize = size_ - textBegin_;
    if (wide())
        binary_ = hasNulUnit(text, textSize);
    else
        binary_ = hasNulByte(text, std::min<std::uint64_t>(textSize, kSniffBytes));
}

win32::Result<Document> Document::open(const std::filesystem::path& path, std::uint64_t begin,
                                       std::optional<std::uint64_t> end, const std::string& encodingName) {
    win32::Result<std::unique_ptr<MappedFile>> file = MappedFile::open(path);
    if (!file) return win32::Failure{file.error()};
    const MappedFile& mapped = **file;
    // The encoding is the whole file's, whatever part of it is shown.
    win32::Result<EncodingGuess> guess = encodingName.empty()
                                             ? detectEncoding(mapped.data(), mapped.size())
                                             : namedEncoding(encodingName, mapped.data(), mapped.size());
    if (!guess) return win32::Failure{guess.error()};
    return Document(std::move(*file), std::move(*guess), begin, end);
}

bool Document::endsWithLineBreak() const {
    const std::uint64_t size = size_;
    const std::uint8_t* data = bytes();
    // Covers a document with no text, including a null data pointer, before the last bytes are
    // indexed.
    if (size <= textBegin_) return false;
    if (!wide()) return isBreakUnit(data[size - 1]);
    // UTF-16: a stray last byte of an odd-sized file is not a line break.
    if ((size - textBegin_) % 2 != 0) return false;
    const std::uint8_t first = data[size - 2], second = data[size - 1];
    // The bytes are joined first because 0A alone proves nothing: 00 0A is a line feed in
    // big-endian order but U+0A00 in little-endian.
    const std::uint32_t unit = encoding() == Encoding::Utf16Le ? (first | (second << 8u)) : ((first << 8u) | second);
    return isBreakUnit(unit);
}

}  // namespace notepad
