// A text document as the Notepad stand-in shows it: the file mapped into
// memory, its encoding, and where its text begins. Nothing here reads more
// than the first 64 KiB up front.
//
// A document may also be a byte range of a file (a part of a long book):
// then it shows only those bytes, but reads them in the encoding and after
// the byte-order mark of the whole file, told from the file's start.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/notepad/engine/Encoding.h"
#include "platform/notepad/engine/MappedFile.h"
#include "platform/win32/Result.h"

namespace notepad {

class Document {
public:
    // The document, or a message naming the path when the file cannot be
    // opened. With a range, the document is the file's bytes [begin, end),
    // end limited to the file's size; begin must start a character. A named
    // encoding (any name iconv knows) takes the place of the guess; one that
    // cannot be read is an error.
    static win32::Result<Document> open(const std::filesystem::path& path, std::uint64_t begin = 0,
                                        std::optional<std::uint64_t> end = {}, const std::string& encodingName = {});

    // Moved, never copied: the mapping has one owner.
    Document(Document&&) = default;
    Document& operator=(Document&&) = default;

    Encoding encoding() const { return guess_.encoding; }
    // The encoding's name as iconv knows it ("UTF-8", "KOI8-R", ...).
    const std::string& encodingName() const { return guess_.name; }
    // The characters of an 8-bit encoding, by byte; nullptr for the others.
    const ByteTable* byteTable() const { return guess_.table.get(); }
    // True when the text is read one code unit of two bytes at a time.
    bool wide() const { return encoding() == Encoding::Utf16Le || encoding() == Encoding::Utf16Be; }

    // A NUL in the first 64 KiB of an 8-bit document, or in the first 32 Ki
    // code units of a UTF-16 one (after any byte-order mark).
    bool looksBinary() const { return binary_; }

    // Bytes shown: the whole file, byte-order mark included, or the range.
    // Offsets of the document count from the first of them.
    std::uint64_t size() const { return size_; }
    // Offset of the first character, past any byte-order mark.
    std::uint64_t textBegin() const { return textBegin_; }
    // True when the last character of the text is a line break.
    bool endsWithLineBreak() const;

    // The mapped bytes shown; nullptr for an empty file.
    const std::uint8_t* bytes() const { return file_->data() ? file_->data() + offset_ : nullptr; }

    // The whole file, whatever part of it is shown: for what is told from
    // the file's start, and for reading back before a part's first byte.
    const std::uint8_t* fileBytes() const { return file_->data(); }
    std::uint64_t fileSize() const { return file_->size(); }
    std::uint64_t fileTextBegin() const { return bomSize_; }
    // Where in the file the document's first byte is.
    std::uint64_t rangeBegin() const { return offset_; }

    // How the file has changed since it was opened, or nothing while it is
    // as it was. Bytes it no longer has read as zeros, so a caller checks
    // this after reading and before trusting what it read.
    std::optional<FileChange> change() const { return file_->change(); }
    // The whole file as it was opened.
    const FileStamp& fileStamp() const { return file_->stamp(); }

private:
    Document(std::unique_ptr<MappedFile> file, EncodingGuess guess, std::uint64_t begin,
             std::optional<std::uint64_t> end);

    std::unique_ptr<MappedFile> file_;
    std::uint64_t offset_ = 0;  // where in the file the document begins
    std::uint64_t size_ = 0;
    EncodingGuess guess_;
    std::uint64_t textBegin_ = 0;
    std::uint64_t bomSize_ = 0;
    bool binary_ = false;
};

}  // namespace notepad
