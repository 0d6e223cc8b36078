/*
 * Lays out text as it arrives and writes it in large pieces. Words pass through text(), which
 * starts lines and joins words, into put(), which counts the bytes and gathers them until drain()
 * hands them to the C stream. Flags for the line, the page and the last blank line carry the
 * layout from call to call, so a separator depends on what came before it. Notes go to a second
 * BookText over a temporary file, and reach the main output only through finish().
 */
#include "host/books/BookText.h"

#include <cerrno>
#include <cstring>

namespace host::books {

namespace {
constexpr std::string_view kIndent = "    ";

}  // namespace

BookText::BookText(std::FILE* out) : out_(out) {}

BookText::~BookText() {
    // The notes' BookText is destroyed after this closes its file, which works because the
    // destructor writes nothing: gathered text reaches the file only through drain().
    if (ownFile_ != nullptr) std::fclose(ownFile_);
}

void BookText::put(std::string_view bytes) {
    if (bytes.empty()) return;
    // Gathered here and written in large pieces: a word at a time, the
    // file's own calls would cost more than the book's reading.
    pending_.append(bytes);
    if (pending_.size() >= kPendingBytes) drain();
    // Counts bytes still waiting in pending_ too, so the totals can run ahead of the file until
    // flush().
    bytes_ += bytes.size();
    if (bytes.back() == '\n') wholeLines_ = bytes_;
    written_ = true;
}

void BookText::drain() {
    if (pending_.empty()) return;
    // A failed write is not reported here; the stream keeps its error mark, which flush() and
    // finish() look at.
    std::fwrite(pending_.data(), 1, pending_.size(), out_);
    pending_.clear();
}

void BookText::putIndent() {
    for (int i = 0; i < indent_; ++i) put(kIndent);
}

void BookText::header(std::string_view title, std::string_view authors) {
    for (const std::string_view line : {title, authors}) {
        startLine();
        text(line);
        endLine();
    }
    blankLine();
}

void BookText::startLine(int indent) {
    endLine();
    inLine_ = true;
    indent_ = indent;
}

void BookText::text(std::string_view utf8) {
    // Control characters read as space: the only page breaks are the book's chapters.
    auto breaks = [](char c) { return static_cast<unsigned char>(c) <= 0x20; };
    const std::size_t n = utf8.size();
    for (std::size_t at = 0; at < n;) {
        const std::size_t spaces = at;
        while (at < n && breaks(utf8[at])) ++at;
        // The space is only remembered. It is written when another word follows on the same line,
        // even from a later call, and endLine() drops it.
        if (at > spaces) pendingSpace_ = true;
        if (at == n) break;
        // Words joined by single spaces go as they are, in one piece.
        std::size_t end = at;
        for (;;) {
            while (end < n && !breaks(utf8[end])) ++end;
            // "a b" goes out as one piece, while "a  b" stops at the first space and goes out as
            // "a", " " and "b".
            if (end + 1 < n && utf8[end] == ' ' && !breaks(utf8[end + 1])) {
                ++end;
                continue;
            }
            break;
        }
        if (!inLine_) startLine(indent_);
        if (!lineHasText_) putIndent();
        if (pendingSpace_ && lineHasText_) put(" ");
        put(utf8.substr(at, end - at));
        lineHasText_ = true;
        pendingSpace_ = false;
        at = end;
    }
}

void BookText::endLine() {
    // A line that was started but got no text leaves no trace in the output.
    if (lineHasText_) {
        put("\n");
        pageEmpty_ = false;
        lastBlank_ = false;
    }
    inLine_ = lineHasText_ = pendingSpace_ = false;
}

void BookText::blankLine() {
    endLine();
    if (pageEmpty_ || lastBlank_) return;
    put("\n");
    lastBlank_ = true;
}

void BookText::emptyLine() {
    endLine();
    if (pageEmpty_) return;
    put("\n");
    lastBlank_ = true;
}

void BookText::chapter() {
    endLine();
    if (pageEmpty_) return;
    put("\f\n");
    // With both set, further chapters and blank lines do nothing until a line with text ends.
    pageEmpty_ = lastBlank_ = true;
}

void BookText::picture(std::string_view description) {
    const bool own = !inLine_;
    if (own) startLine(indent_);
    text(description.empty() ? std::string("[picture]") : "[picture: " + std::string(description) + "]");
    if (own) endLine();
}

BookText& BookText::notes() {
    if (!notes_) {
        // When this fails notes_ stays unset, so the next call tries again.
        ownFile_ = std::tmpfile();
        // Without a temporary file the notes stay where they are read.
        if (ownFile_ == nullptr) return *this;
        notes_ = std::make_unique<BookText>(ownFile_);
    }
    return *notes_;
}

win32::Result<void> BookText::finish(std::string_view notesTitle) {
    endLine();
    if (hasNotes()) {
        notes_->endLine();
        notes_->drain();
        chapter();
        startLine();
        text(notesTitle);
        endLine();
        blankLine();
        std::fflush(ownFile_);
        // Asked before rewind(), which clears the stream's error mark.
        if (std::ferror(ownFile_))
            return win32::Failure{"cannot keep the notes aside: " + std::string(std::strerror(errno))};
        std::rewind(ownFile_);
        char buffer[1 << 16];
        for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, ownFile_)) > 0;)
            put(std::string_view(buffer, got));
    }
    return flush();
}

win32::Result<void> BookText::flush() {
    drain();
    if (std::fflush(out_) != 0 || std::ferror(out_))
        return win32::Failure{"cannot write the book's text: " + std::string(std::strerror(errno))};
    return {};
}

std::string_view notesTitle(std::string_view language, bool russianWhenUnknown) {
    // Only the first two letters count, so "ru-RU" is taken as "ru".
    const std::string_view code = language.substr(0, 2);
    const bool russian = language.empty() ? russianWhenUnknown : (code == "ru" || code == "uk" || code == "be");
    return russian ? "Примечания" : "Notes";
}

}  // namespace host::books
