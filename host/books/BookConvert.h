// An e-book turned into the plain text the program pages, written to a file
// as it is read: the whole book, or only as far as it is wanted, the rest
// made later on when more is wanted.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "host/books/BookFormat.h"
#include "platform/win32/Result.h"

namespace host::books {

class BookText;

class BookConversion {
public:
    // Starts the text of `book` (of that kind, not Text) in `text`, a new
    // UTF-8 file, once what can be checked without reading the book through
    // holds: an EPUB's container, package and spine, each chapter in the zip
    // within its bound; a plain FB2's end, which a book cut short lacks (such
    // a book is read through at once, so that the fault is told with its line).
    static win32::Result<std::unique_ptr<BookConversion>> start(const std::filesystem::path& book, BookKind kind,
                                                                const std::filesystem::path& text);
    ~BookConversion();
    BookConversion(const BookConversion&) = delete;
    BookConversion& operator=(const BookConversion&) = delete;

    // Reads on until the file holds at least `bytes` of whole lines, or the
    // whole text; what is made is in the file when it returns. A failure
    // says what is wrong with the book, with the line for a broken XML part,
    // and stays: every later call gives it again.
    win32::Result<void> convertTo(std::uint64_t bytes);
    win32::Result<void> convertAll() { return convertTo(UINT64_MAX); }

    // The whole book is in the file.
    bool whole() const { return whole_; }
    // The bytes of the file up to the end of its last whole line (all of
    // them once the book is whole); a line after them may be unfinished.
    std::uint64_t wholeLineBytes() const;
    // About how much of the book the text holds, from 0 to 1, as the share
    // of the book's bytes read so far tells.
    double shareInText() const;

    struct Reader;

private:
    BookConversion() = default;

    struct CloseFile {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    std::unique_ptr<std::FILE, CloseFile> file_;
    std::unique_ptr<BookText> out_;
    std::unique_ptr<Reader> reader_;
    bool whole_ = false;
    std::optional<std::string> failed_;
};

// Writes the whole text of `book` to `text`, as above.
win32::Result<void> convertBook(const std::filesystem::path& book, BookKind kind, const std::filesystem::path& text);

// The bound on an FB2 inside a zip.
inline constexpr std::uint64_t kZippedBookBound = 256ULL << 20;

}  // namespace host::books
