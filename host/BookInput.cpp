#include "host/BookInput.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "host/books/BookConvert.h"
#include "host/books/BookFormat.h"

namespace host {

namespace fs = std::filesystem;

BookInput::~BookInput() {
    if (folder_.empty()) return;
    std::error_code ec;
    fs::remove_all(folder_, ec);
}

win32::Result<std::optional<fs::path>> BookInput::prepare(const fs::path& document) {
    std::error_code ec;
    if (!fs::is_regular_file(document, ec)) return std::optional<fs::path>();
    const auto kind = books::bookKind(document);
    if (!kind) return win32::Failure{kind.error()};
    if (*kind == books::BookKind::Text) return std::optional<fs::path>();
    kind_ = books::kindName(*kind);
    std::string pattern = (fs::temp_directory_path(ec) / "folivex-book-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr)
        return win32::Failure{"cannot make a folder for its text: " + std::string(std::strerror(errno))};
    folder_ = pattern;
    const fs::path text = folder_ / "book.txt";
    if (const auto made = books::convertBook(document, *kind, text); !made)
        return win32::Failure{"as " + kind_ + ", " + made.error()};
    return std::optional<fs::path>(text);
}

}  // namespace host
