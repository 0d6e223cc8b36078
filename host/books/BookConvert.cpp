/*
 * Turns a book into text step by step. BookConversion::start makes the output file and opens a
 * reader for the book's kind; convertTo then calls the reader's step() until the file holds enough
 * whole lines or the book ends, when finish() closes the text. The readers write into one
 * BookText, which the conversion owns and which writes to the conversion's file. The first failure
 * during convertTo drops the reader and is given again by later calls.
 */
#include "host/books/BookConvert.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

#include "host/books/BookText.h"
#include "host/books/EpubReader.h"
#include "host/books/Fb2Text.h"
#include "host/books/HtmlInput.h"
#include "host/books/HtmlText.h"
#include "host/books/Markup.h"
#include "host/books/XmlInput.h"
#include "host/books/ZipArchive.h"

namespace host::books {

// One kind of book read a step at a time into the text.
struct BookConversion::Reader {
    virtual ~Reader() = default;
    // One more step of the book: true while there is more to read.
    virtual win32::Result<bool> step() = 0;
    // After the last step: the notes kept aside, the text ended.
    virtual win32::Result<void> finish() = 0;
    // The share of the book read so far, from 0 to 1, as its bytes tell.
    virtual double shareRead() const = 0;
};

namespace {

// An FB2 from a file, or from the one .fb2 entry of a zip.
class Fb2Reader : public BookConversion::Reader {
public:
    explicit Fb2Reader(BookText& out) : out_(out), book_(out) {}

    static win32::Result<std::unique_ptr<Reader>> fromFile(const std::filesystem::path& path, BookText& out) {
        auto stream = XmlStream::fromFile(path.string());
        if (!stream) return win32::Failure{stream.error()};
        auto reader = std::make_unique<Fb2Reader>(out);
        reader->stream_ = std::make_unique<XmlStream>(std::move(*stream));
        std::error_code ec;
        const std::uintmax_t size = std::filesystem::file_size(path, ec);
        // A size that cannot be read is kept as 0, which shareRead() reports as 1.0 instead of
        // dividing by it.
        reader->total_ = ec ? 0 : static_cast<std::uint64_t>(size);
        return std::unique_ptr<Reader>(std::move(reader));
    }

    static win32::Result<std::unique_ptr<Reader>> fromZip(const std::filesystem::path& path, BookText& out) {
        auto zip = ZipArchive::open(path.string());
        if (!zip) return win32::Failure{zip.error()};
        std::optional<std::uint64_t> found;
        // The loop goes on after a match, because a second .fb2 entry makes the choice ambiguous
        // and the zip is refused.
        for (std::uint64_t i = 0, n = zip->count(); i < n; ++i) {
            const std::string name = lowerAscii(zip->name(i));
            if (name.size() < 4 || name.substr(name.size() - 4) != ".fb2") continue;
            if (found) return win32::Failure{"it holds more than one FB2 book"};
            found = i;
        }
        if (!found) return win32::Failure{"it holds no book (no .fb2 file, and it is not an EPUB)"};
        // The size is checked against the bound before the entry is opened, and it becomes the
        // total that shareRead() divides by.
        const auto size = zip->checkSize(*found, kZippedBookBound);
        if (!size) return win32::Failure{size.error()};
        auto reader = std::make_unique<Fb2Reader>(out);
        reader->total_ = *size;
        // The archive moves to its lasting place in the reader first, and the entry is opened from
        // there, not from the local that has been moved from.
        reader->zip_.emplace(std::move(*zip));
        auto entry = reader->zip_->entry(*found, kZippedBookBound);
        if (!entry) return win32::Failure{entry.error()};
        reader->entry_ = std::make_unique<ZipEntry>(std::move(*entry));
        reader->name_ = reader->zip_->name(*found);
        // The callbacks keep this raw pointer for the stream's whole life. It stays good because
        // the entry is on the heap and owned by the reader, so handing the reader on does not move
        // it.
        ZipEntry* source = reader->entry_.get();
        auto stream = XmlStream::fromSource([source](char* b, int n) { return source->read(b, n); },
                                            [source] { return source->error(); }, reader->name_);
        if (!stream) return win32::Failure{stream.error()};
        reader->stream_ = std::make_unique<XmlStream>(std::move(*stream));
        return std::unique_ptr<Reader>(std::move(reader));
    }

    win32::Result<bool> step() override {
        const auto more = feedNode(*stream_, book_);
        if (!more) return win32::Failure{inZip(more.error())};
        // A document of another root is no FB2: told at its first element, not at its end.
        if (*more && !rootSeen_ && stream_->type() == kElementNode) {
            // Set at the first element, so the root is tested once and not at every later node.
            rootSeen_ = true;
            if (!book_.sawRoot()) return win32::Failure{inZip(notFb2())};
        }
        return *more;
    }

    double shareRead() const override {
        if (total_ == 0) return 1.0;
        // Both sides of the division count the same thing: inflated bytes for a zip entry, file
        // bytes for a plain FB2. With 1,000,000 read of 4,000,000 the share is 0.25, and the
        // minimum keeps it from passing 1.
        const std::uint64_t read = entry_ ? entry_->bytesRead() : stream_->bytesConsumed();
        return std::min(1.0, static_cast<double>(read) / static_cast<double>(total_));
    }

    win32::Result<void> finish() override {
        // step() tests the root only when it meets an element, so the test is made again before
        // the notes and the end of the text are written.
        if (!book_.sawRoot()) return win32::Failure{inZip(notFb2())};
        book_.finish();
        if (const auto ended = out_.finish(notesTitle(book_.language(), true)); !ended)
            return win32::Failure{inZip(ended.error())};
        return {};
    }

private:
    static std::string notFb2() { return "it is not an FB2 book (its root element is not FictionBook)"; }
    // Inside a zip, the entry is named; a failure of the entry itself (past
    // its bound, or broken) is what the parser's end came from.
    std::string inZip(const std::string& error) const {
        if (!entry_) return error;
        return entry_->error().empty() ? name_ + ", " + error : entry_->error();
    }

    BookText& out_;
    Fb2Text book_;
    bool rootSeen_ = false;
    std::uint64_t total_ = 0;  // the file's bytes, or those its entry inflates to
    // The order of these members matters: they are destroyed from the last up, so the stream goes
    // before the entry its callbacks read, and the entry before its archive.
    std::optional<ZipArchive> zip_;
    std::unique_ptr<ZipEntry> entry_;
    std::string name_;
    std::unique_ptr<XmlStream> stream_;
};

class EpubBookReader : public BookConversion::Reader {
public:
    EpubBookReader(ZipArchive zip, BookText& out) : zip_(std::move(zip)), out_(out) {}

    static win32::Result<std::unique_ptr<Reader>> open(const std::filesystem::path& path, BookText& out) {
        auto zip = ZipArchive::open(path.string());
        if (!zip) return win32::Failure{zip.error()};
        auto reader = std::make_unique<EpubBookReader>(std::move(*zip), out);
        // Opened on the reader's own archive, since the local one has been moved from. The reader
        // is on the heap, so that archive keeps its address while the text is read, and text_,
        // declared after it, is destroyed first.
        auto text = EpubText::open(reader->zip_, out);
        if (!text) return win32::Failure{text.error()};
        reader->text_ = std::move(*text);
        return std::unique_ptr<Reader>(std::move(reader));
    }

    win32::Result<bool> step() override { return text_->step(); }
    win32::Result<void> finish() override { return out_.finish(notesTitle(text_->language(), false)); }
    double shareRead() const override { return text_->shareRead(); }

private:
    ZipArchive zip_;
    BookText& out_;
    std::unique_ptr<EpubText> text_;
};

// An HTML page, a piece of the file at a time.
class HtmlReader : public BookConversion::Reader {
public:
    // Takes over `fd`, which the destructor closes. The read callback holds `this`, so the object
    // has to stay where it was built; page_ is declared before push_ because push_ is given it.
    HtmlReader(int fd, const std::string& name, BookText& out)
        : fd_(fd), out_(out), page_(out, true), push_([this](char* b, int n) { return readSome(b, n); }, name, page_) {
        struct stat st {};
        // If fstat fails or the file is empty, size_ stays 0 and shareRead() answers 1.0.
        if (::fstat(fd_, &st) == 0 && st.st_size > 0) size_ = static_cast<std::uint64_t>(st.st_size);
    }
    ~HtmlReader() override { ::close(fd_); }

    win32::Result<bool> step() override { return push_.step(); }

    double shareRead() const override {
        return size_ == 0 ? 1.0 : std::min(1.0, static_cast<double>(read_) / static_cast<double>(size_));
    }

    win32::Result<void> finish() override {
        page_.finish();
        return out_.finish(notesTitle(page_.language(), false));
    }

private:
    int readSome(char* buffer, int size) {
        const ssize_t got = ::read(fd_, buffer, static_cast<std::size_t>(size));
        // Only bytes really read are counted; 0 at the end of the file and -1 on an error are
        // passed to the caller as they are.
        if (got > 0) read_ += static_cast<std::uint64_t>(got);
        return static_cast<int>(got);
    }

    int fd_;
    BookText& out_;
    HtmlText page_;
    HtmlPush push_;
    std::uint64_t size_ = 0, read_ = 0;
};

win32::Result<std::unique_ptr<BookConversion::Reader>> openReader(const std::filesystem::path& book, BookKind kind,
                                                                  BookText& out) {
    switch (kind) {
    case BookKind::Fb2:
        return Fb2Reader::fromFile(book, out);
    case BookKind::Fb2Zip:
        return Fb2Reader::fromZip(book, out);
    case BookKind::Epub:
        return EpubBookReader::open(book, out);
    case BookKind::Html: {
        const int fd = ::open(book.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return win32::Failure{std::strerror(errno)};
        // From here the reader owns the descriptor, so it is not closed in this function.
        return std::unique_ptr<BookConversion::Reader>(std::make_unique<HtmlReader>(fd, book.filename().string(), out));
    }
    case BookKind::Text:
        break;
    }
    return win32::Failure{"it is not an e-book"};
}

}  // namespace

win32::Result<std::unique_ptr<BookConversion>> BookConversion::start(const std::filesystem::path& book, BookKind kind,
                                                                     const std::filesystem::path& text) {
    // A new file only: the text is never written over something there.
    const int fd = ::open(text.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return win32::Failure{"cannot make its text " + text.string() + ": " + std::strerror(errno)};
    // The constructor is private, so std::make_unique cannot reach it.
    std::unique_ptr<BookConversion> conversion(new BookConversion);
    conversion->file_.reset(::fdopen(fd, "wb"));
    if (!conversion->file_) {
        // errno is saved first because close() may change it. The descriptor is closed by hand
        // only here: once fdopen succeeds, it belongs to the FILE and fclose closes it.
        const int error = errno;
        ::close(fd);
        return win32::Failure{std::strerror(error)};
    }
    // BookText gets the bare FILE pointer; file_ is declared before out_ in the class, so the file
    // is closed after the BookText is gone.
    conversion->out_ = std::make_unique<BookText>(conversion->file_.get());
    auto reader = openReader(book, kind, *conversion->out_);
    if (!reader) return win32::Failure{reader.error()};
    conversion->reader_ = std::move(*reader);
    // An FB2 that does not end its root was cut short, or has more after
    // it: read through, it is refused with the line where it breaks off.
    if (kind == BookKind::Fb2 && !fb2FileEndsWithRoot(book)) {
        // If the book does read through, the conversion is returned already whole, and later
        // convertTo calls find nothing left to do.
        if (const auto read = conversion->convertAll(); !read) return win32::Failure{read.error()};
    }
    return conversion;
}

// Defined here because BookText and Reader are incomplete types in the header, and the unique_ptr
// members need them complete to delete them.
BookConversion::~BookConversion() = default;

double BookConversion::shareInText() const {
    if (whole_) return 1.0;
    // After a failure there is no reader any more, so the share falls to 0.
    return reader_ ? reader_->shareRead() : 0.0;
}

std::uint64_t BookConversion::wholeLineBytes() const { return whole_ ? out_->bytesWritten() : out_->wholeLineBytes(); }

// The target is a total for the file, not an amount to add. With 4,200 bytes of whole lines made,
// a call for 5,000 steps on until the count reaches 5,000 or the book ends, while a call for 3,000
// takes no step and only flushes. convertAll's UINT64_MAX is in practice out of reach, so it runs
// to the end.
win32::Result<void> BookConversion::convertTo(std::uint64_t bytes) {
    if (failed_) return win32::Failure{*failed_};
    auto fail = [this](const std::string& why) -> win32::Result<void> {
        failed_ = why;
        // The reader is gone after this, so the check of failed_ at the top must come before any
        // use of reader_.
        reader_.reset();
        return win32::Failure{why};
    };
    while (!whole_ && out_->wholeLineBytes() < bytes) {
        const auto more = reader_->step();
        if (!more) return fail(more.error());
        if (*more) continue;
        // Reached only when step() reports no more to read; whole_ then ends the loop, so a
        // successful finish() is not repeated.
        if (const auto ended = reader_->finish(); !ended) return fail(ended.error());
        whole_ = true;
    }
    if (whole_) return {};  // finish() flushed it
    if (const auto flushed = out_->flush(); !flushed) return fail(flushed.error());
    return {};
}

win32::Result<void> convertBook(const std::filesystem::path& book, BookKind kind, const std::filesystem::path& text) {
    auto conversion = BookConversion::start(book, kind, text);
    if (!conversion) return win32::Failure{conversion.error()};
    // The conversion is destroyed on return, which closes the file.
    return (*conversion)->convertAll();
}

}  // namespace host::books
