// An FB2 book as its text: the title and authors of its description first,
// each section with a title a chapter, verse, epigraphs, quotations and
// subtitles as indented lines, note links as [1], and the notes body as the
// last chapter. Pictures' data (the binary parts) show nothing.
#pragma once

#include <string>
#include <vector>

#include "host/books/BookText.h"
#include "host/books/Markup.h"

namespace host::books {

class Fb2Text : public MarkupSink {
public:
    explicit Fb2Text(BookText& out);

    void start(std::string_view name, const Attributes& attributes) override;
    void end(std::string_view name) override;
    void text(std::string_view utf8) override;
    void finish();

    // Whether the root element was FictionBook, once it was read.
    bool sawRoot() const { return sawRoot_; }
    const std::string& language() const { return language_; }

private:
    struct Open {
        std::string name;
        bool indents = false;
    };
    bool within(std::string_view name) const;
    BookText& target();
    void writeHeader();

    BookText& out_;
    std::vector<Open> open_;
    std::size_t deeper_ = 0;
    bool sawRoot_ = false, headerDone_ = false;
    int indent_ = 0;
    // The description's parts that make the header.
    std::string title_, language_, authors_, author_[3];
    std::string* collecting_ = nullptr;
    // The notes body, and the title of the note being read in it.
    bool inNotes_ = false, inNotesTitle_ = false;
    std::string noteTitle_;
    bool noteTitlePending_ = false;
    std::string link_;
    bool inLink_ = false;
};

}  // namespace host::books
