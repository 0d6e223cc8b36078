// The plain text an e-book becomes, written as the book is read: a
// paragraph per line, blank lines between sections, a form feed on a line of
// its own before each chapter, indented lines for verse and quotations, and
// the notes gathered into a last chapter. Nothing of the book is kept but
// the line being written.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "platform/win32/Result.h"

namespace host::books {

class BookText {
public:
    // Writes into `out`, which the caller keeps open until finish().
    explicit BookText(std::FILE* out);
    ~BookText();
    BookText(const BookText&) = delete;
    BookText& operator=(const BookText&) = delete;

    // The book's title and authors, its first lines.
    void header(std::string_view title, std::string_view authors);

    // A line of its own, indented by `indent` steps; text() continues it.
    void startLine(int indent = 0);
    // Text within the current line, whitespace runs read as one space; text
    // outside a line starts one at the indent given last.
    void text(std::string_view utf8);
    void endLine();
    // A blank line, unless the page or the last line is blank already.
    void blankLine();
    // A blank line wherever the book asks for one, page start aside.
    void emptyLine();
    // A page break before what follows, unless nothing was written since the last.
    void chapter();
    // A picture as the reader is told of it: inline within a started line, else a line of its own.
    void picture(std::string_view description);

    // The text notes are written to while they are read amid the book, kept
    // aside (in a temporary file) until finish() puts them last.
    BookText& notes();
    bool hasNotes() const { return notes_ != nullptr && notes_->written_; }

    // Ends the text: the notes kept aside as a chapter titled `notesTitle`,
    // and the file flushed; fails when the text could not be written.
    win32::Result<void> finish(std::string_view notesTitle);

    // What is written so far put in the file, for a reader of the text as it stands.
    win32::Result<void> flush();

    std::uint64_t bytesWritten() const { return bytes_; }
    // The bytes written up to the end of the last whole line.
    std::uint64_t wholeLineBytes() const { return wholeLines_; }

private:
    void put(std::string_view bytes);
    void drain();  // what put() gathered, into the file
    void putIndent();

    static constexpr std::size_t kPendingBytes = 64 * 1024;
    std::FILE* out_;
    std::string pending_;
    std::FILE* ownFile_ = nullptr;  // the notes' temporary file, for the notes' own text
    std::unique_ptr<BookText> notes_;
    std::uint64_t bytes_ = 0;
    std::uint64_t wholeLines_ = 0;
    int indent_ = 0;
    bool inLine_ = false;       // a line is started
    bool lineHasText_ = false;  // and holds something
    bool pendingSpace_ = false;
    bool pageEmpty_ = true;  // nothing since the text's start or the last page break
    bool lastBlank_ = true;  // the last line written was blank
    bool written_ = false;
};

// "Примечания" for a book in Russian (or one that does not say), "Notes" for the others.
std::string_view notesTitle(std::string_view language, bool russianWhenUnknown);

}  // namespace host::books
