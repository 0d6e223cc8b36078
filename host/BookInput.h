// An e-book given as the document: its text made, before anything else of
// the run, in a folder of the run's own that goes when the run ends. Only a
// first stretch of a long book is made at first; the plan asks for more
// when the run's pages need it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/win32/Result.h"

namespace host {

namespace books {
class BookConversion;
}

// The text a long book's conversion first stops at: a hundred pages or two,
// enough to tell how much text a page takes.
inline constexpr std::uint64_t kFirstTextBytes = 128ULL << 10;

class BookInput {
public:
    BookInput();
    ~BookInput();
    BookInput(const BookInput&) = delete;
    BookInput& operator=(const BookInput&) = delete;

    // The text to page in place of `document` when it is an e-book (and
    // what kind it is), nothing when it is a plain text; a failure tells
    // what is wrong with the book. The text holds the book's first
    // `firstBytes` or so, in whole lines, or all of it.
    win32::Result<std::optional<std::filesystem::path>> prepare(const std::filesystem::path& document,
                                                                std::uint64_t firstBytes = kFirstTextBytes);
    const std::string& kind() const { return kind_; }
    const std::filesystem::path& document() const { return document_; }

    // Whether the text is the whole book (a plain text always is).
    bool whole() const;
    // The bytes of the text in whole lines so far.
    std::uint64_t wholeLineBytes() const;
    // About how much of the book the text holds, from 0 to 1.
    double shareInText() const;
    // More of the text, to at least `bytes` of whole lines, or all of it.
    win32::Result<void> convertTo(std::uint64_t bytes);
    win32::Result<void> convertAll() { return convertTo(UINT64_MAX); }

private:
    std::filesystem::path folder_;
    std::filesystem::path document_;
    std::string kind_;
    std::unique_ptr<books::BookConversion> conversion_;
};

}  // namespace host
