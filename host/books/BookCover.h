// An e-book's cover picture, as the book stores it: an FB2's coverpage
// image (a base64 binary of the book) or an EPUB's cover image (its
// manifest's cover-image item, or the item its <meta name="cover"> names).
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "host/books/BookFormat.h"
#include "platform/win32/Result.h"

namespace host::books {

struct CoverBytes {
    std::string name;   // what the book calls it: the binary's id or the file in the zip
    std::string bytes;  // the picture file as stored (JPEG, PNG or GIF)
};

// The cover of `book`, nothing when it names none; a failure says why the
// cover it names cannot be had (missing, broken, larger than kCoverBytes).
win32::Result<std::optional<CoverBytes>> findCover(const std::filesystem::path& book, BookKind kind);

// A cover's file may be at most this large.
inline constexpr std::uint64_t kCoverBytes = 16ULL << 20;

// The bytes of base64 text; whitespace between them is skipped.
win32::Result<std::string> decodeBase64(std::string_view text, std::uint64_t limit);

}  // namespace host::books
