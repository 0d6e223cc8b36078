/*
 * Turns an e-book into a text file in a temporary folder and lets the caller lengthen that text on
 * demand. prepare() names the book's kind, makes the folder and converts a first stretch;
 * convertTo() then continues the same conversion. A null conversion_ stands for a document that is
 * paged as it is, and the queries answer for it without a book.
 */
#include "host/BookInput.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "host/books/BookConvert.h"
#include "host/books/BookFormat.h"

namespace host {

namespace fs = std::filesystem;

BookInput::BookInput() = default;

BookInput::~BookInput() {
    // The text is closed before its folder goes.
    conversion_.reset();
    if (folder_.empty()) return;
    // The error code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    fs::remove_all(folder_, ec);
}

win32::Result<std::optional<fs::path>> BookInput::prepare(const fs::path& document, std::uint64_t firstBytes) {
    document_ = document;
    std::error_code ec;
    if (!fs::is_regular_file(document, ec)) return std::optional<fs::path>();
    const auto kind = books::bookKind(document);
    if (!kind) return win32::Failure{kind.error()};
    if (*kind == books::BookKind::Text) return std::optional<fs::path>();
    kind_ = books::kindName(*kind);
    std::string pattern = (fs::temp_directory_path(ec) / "folivex-book-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr)
        return win32::Failure{"cannot make a folder for its text: " + std::string(std::strerror(errno))};
    // Set only once the folder exists and before the conversion starts, so the destructor also
    // removes it when a later step here fails.
    folder_ = pattern;
    const fs::path text = folder_ / "book.txt";
    auto started = books::BookConversion::start(document, *kind, text);
    if (!started) return win32::Failure{"as " + kind_ + ", " + started.error()};
    conversion_ = std::move(*started);
    if (const auto made = convertTo(firstBytes); !made) return win32::Failure{made.error()};
    return std::optional<fs::path>(text);
}

bool BookInput::whole() const { return !conversion_ || conversion_->whole(); }

double BookInput::shareInText() const { return conversion_ ? conversion_->shareInText() : 1.0; }

std::uint64_t BookInput::wholeLineBytes() const { return conversion_ ? conversion_->wholeLineBytes() : 0; }

win32::Result<void> BookInput::convertTo(std::uint64_t bytes) {
    if (!conversion_) return {};
    if (const auto made = conversion_->convertTo(bytes); !made)
        return win32::Failure{"as " + kind_ + ", " + made.error()};
    return {};
}

}  // namespace host
