#include "host/books/BookConvert.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "host/books/BookText.h"
#include "host/books/EpubReader.h"
#include "host/books/Fb2Text.h"
#include "host/books/HtmlInput.h"
#include "host/books/HtmlText.h"
#include "host/books/Markup.h"
#include "host/books/XmlInput.h"
#include "host/books/ZipArchive.h"

namespace host::books {

namespace {

struct CloseFile {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

win32::Result<void> readFb2(XmlStream& stream, BookText& out) {
    Fb2Text book(out);
    if (const auto read = feed(stream, book); !read) return read;
    if (!book.sawRoot()) return win32::Failure{"it is not an FB2 book (its root element is not FictionBook)"};
    book.finish();
    return out.finish(notesTitle(book.language(), true));
}

win32::Result<void> readFb2Zip(const std::filesystem::path& path, BookText& out) {
    auto zip = ZipArchive::open(path.string());
    if (!zip) return win32::Failure{zip.error()};
    std::optional<std::uint64_t> found;
    for (std::uint64_t i = 0, n = zip->count(); i < n; ++i) {
        const std::string name = lowerAscii(zip->name(i));
        if (name.size() < 4 || name.substr(name.size() - 4) != ".fb2") continue;
        if (found) return win32::Failure{"it holds more than one FB2 book"};
        found = i;
    }
    if (!found) return win32::Failure{"it holds no book (no .fb2 file, and it is not an EPUB)"};
    auto entry = zip->entry(*found, kZippedBookBound);
    if (!entry) return win32::Failure{entry.error()};
    const std::string name = zip->name(*found);
    auto stream = XmlStream::fromSource([&entry](char* b, int n) { return entry->read(b, n); },
                                        [&entry] { return entry->error(); }, name);
    if (!stream) return win32::Failure{stream.error()};
    if (const auto read = readFb2(*stream, out); !read)
        return win32::Failure{entry->error().empty() ? name + ", " + read.error() : entry->error()};
    return {};
}

win32::Result<void> readEpubFile(const std::filesystem::path& path, BookText& out) {
    auto zip = ZipArchive::open(path.string());
    if (!zip) return win32::Failure{zip.error()};
    const auto language = readEpub(*zip, out);
    if (!language) return win32::Failure{language.error()};
    return out.finish(notesTitle(*language, false));
}

win32::Result<void> readHtml(const std::filesystem::path& path, BookText& out) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return win32::Failure{std::strerror(errno)};
    HtmlText page(out, true);
    const auto read =
        feedHtml([fd](char* b, int n) { return static_cast<int>(::read(fd, b, static_cast<std::size_t>(n))); },
                 path.filename().string(), page);
    ::close(fd);
    if (!read) return read;
    page.finish();
    return out.finish(notesTitle(page.language(), false));
}

}  // namespace

win32::Result<void> convertBook(const std::filesystem::path& book, BookKind kind, const std::filesystem::path& text) {
    // A new file only: the text is never written over something there.
    const int fd = ::open(text.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return win32::Failure{"cannot make its text " + text.string() + ": " + std::strerror(errno)};
    std::unique_ptr<std::FILE, CloseFile> file(::fdopen(fd, "wb"));
    if (!file) {
        ::close(fd);
        return win32::Failure{std::strerror(errno)};
    }
    BookText out(file.get());
    switch (kind) {
    case BookKind::Fb2: {
        auto stream = XmlStream::fromFile(book.string());
        if (!stream) return win32::Failure{stream.error()};
        return readFb2(*stream, out);
    }
    case BookKind::Fb2Zip:
        return readFb2Zip(book, out);
    case BookKind::Epub:
        return readEpubFile(book, out);
    case BookKind::Html:
        return readHtml(book, out);
    case BookKind::Text:
        break;
    }
    return win32::Failure{"it is not an e-book"};
}

}  // namespace host::books
