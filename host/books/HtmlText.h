// HTML and XHTML as the book's text: headings h1 and h2 start chapters,
// blocks are lines, quotations indented, pictures told of, note references
// as [1] with the notes themselves kept aside for the book's last chapter.
// Scripts, styles and the head (but its title and author) show nothing.
#pragma once

#include <string>
#include <vector>

#include "host/books/BookText.h"
#include "host/books/Markup.h"

namespace host::books {

class HtmlText : public MarkupSink {
public:
    // `ownHeader`: the document's <title> and author are the book's first
    // lines (a web page); an EPUB's chapters leave that to the package file.
    HtmlText(BookText& out, bool ownHeader);

    void start(std::string_view name, const Attributes& attributes) override;
    void end(std::string_view name) override;
    void text(std::string_view utf8) override;
    // The end of the document: a header not yet written is written now.
    void finish();

    const std::string& language() const { return language_; }

private:
    struct Open {
        std::string name;
        bool notes = false;     // opened the notes
        bool hidden = false;    // opened a part that shows nothing
        bool indents = false;   // indents what it holds
        bool numbered = false;  // an ordered list
        int item = 0;           // the list's items so far
        int noteLink = 0;       // 1: a note reference, 2: a note's way back
    };
    BookText& target();
    void writeHeader();
    void block();
    int indent() const { return indent_; }

    BookText& out_;
    bool ownHeader_;
    bool headerDone_ = false;
    std::vector<Open> open_;
    std::size_t deeper_ = 0;  // elements past the depth kept track of
    int hidden_ = 0, notes_ = 0, indent_ = 0, pre_ = 0;
    bool inTitle_ = false;
    bool markerOnly_ = false;  // the line holds a list item's number and nothing else yet
    std::string title_, author_, language_;
    std::string link_;  // the text of a note link, while it is read
    int linkKind_ = 0;
};

}  // namespace host::books
