// An e-book turned into the plain text the program pages, written to a file
// as it is read.
#pragma once

#include <filesystem>

#include "host/books/BookFormat.h"
#include "platform/win32/Result.h"

namespace host::books {

// Writes the text of `book` (of that kind, not Text) to `text`, a new
// UTF-8 file. A failure says what is wrong with the book, with the line for
// a broken XML part.
win32::Result<void> convertBook(const std::filesystem::path& book, BookKind kind, const std::filesystem::path& text);

// The bound on an FB2 inside a zip.
inline constexpr std::uint64_t kZippedBookBound = 256ULL << 20;

}  // namespace host::books
