// A text document as the Notepad stand-in shows it: the file mapped into
// memory, its encoding, and where its text begins. Nothing here reads more
// than the first 64 KiB up front.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/notepad/engine/Encoding.h"
#include "platform/notepad/engine/MappedFile.h"

namespace notepad {

class Document {
public:
    // nullptr and a message naming the path when the file cannot be opened.
    static std::unique_ptr<Document> open(const std::filesystem::path& path, std::string& error);

    Encoding encoding() const { return encoding_; }

    // A NUL in the first 64 KiB of an 8-bit document, or in the first 32 Ki
    // code units of a UTF-16 one (after any byte-order mark).
    bool looksBinary() const { return binary_; }

    // Size of the file in bytes, byte-order mark included.
    std::uint64_t size() const { return file_->size(); }
    // Offset of the first character, past any byte-order mark.
    std::uint64_t textBegin() const { return textBegin_; }
    // True when the last character of the text is a line break.
    bool endsWithLineBreak() const;

    // The mapped bytes; nullptr for an empty file.
    const std::uint8_t* bytes() const { return file_->data(); }

private:
    explicit Document(std::unique_ptr<MappedFile> file);

    std::unique_ptr<MappedFile> file_;
    Encoding encoding_ = Encoding::Utf8;
    std::uint64_t textBegin_ = 0;
    bool binary_ = false;
};

}  // namespace notepad
