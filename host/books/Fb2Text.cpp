/*
 * Turns the elements and text of an FB2 document into a BookText's lines, chapters and notes.
 * start() pushes elements on open_, end() pops them, and both look at that stack to tell what an
 * element means where it stands. text() sends words to a header field, a note's title, a link's
 * text or straight to the book, as the flags set by start() and cleared by end() say. The header
 * has to wait for the description, so the first body writes it, or finish() when there was none.
 */
#include "host/books/Fb2Text.h"

namespace host::books {

namespace {

constexpr std::size_t kDeepest = 512;
constexpr std::size_t kLongestHeader = 4096;

// Text comes in pieces, so the bound is on the whole: with 4090 bytes held, a piece of 10 adds 6.
void appendBounded(std::string& to, std::string_view text) {
    if (to.size() < kLongestHeader) to.append(text.substr(0, kLongestHeader - to.size()));
}

// The cast to unsigned keeps UTF-8 bytes above 0x7F from counting as blanks where char is signed.
std::string trimmed(std::string_view s) {
    while (!s.empty() && static_cast<unsigned char>(s.front()) <= ' ') s.remove_prefix(1);
    while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ') s.remove_suffix(1);
    return std::string(s);
}

}  // namespace

Fb2Text::Fb2Text(BookText& out) : out_(out) {}

// In start() this counts the element itself, already pushed; in end() it does not, as it is popped
// by then.
bool Fb2Text::within(std::string_view name) const {
    for (const Open& o : open_)
        if (o.name == name) return true;
    return false;
}

BookText& Fb2Text::target() { return inNotes_ ? out_.notes() : out_; }

void Fb2Text::writeHeader() {
    if (headerDone_) return;
    headerDone_ = true;
    if (!title_.empty() || !authors_.empty()) out_.header(trimmed(title_), authors_);
}

void Fb2Text::start(std::string_view name, const Attributes& attributes) {
    // Elements this deep are only counted, and text() drops what they hold.
    if (open_.size() >= kDeepest) {
        ++deeper_;
        return;
    }
    if (open_.empty() && name == "FictionBook") sawRoot_ = true;
    const std::string parent = open_.empty() ? std::string() : open_.back().name;
    open_.push_back(Open{std::string(name)});
    Open& o = open_.back();

    if (within("description")) {
        // Only the book's own title-info makes the header, not the source's.
        if (!within("title-info")) return;
        if (name == "book-title")
            collecting_ = &title_;
        else if (name == "lang")
            collecting_ = &language_;
        else if (parent == "author" && (name == "first-name" || name == "middle-name" || name == "last-name"))
            collecting_ = &author_[name == "first-name" ? 0 : name == "middle-name" ? 1 : 2];
        else if (name == "author")
            for (std::string& part : author_) part.clear();
        return;
    }
    if (within("binary")) return;
    if (name == "body") {
        writeHeader();
        // The body's own title (often the book's) follows the header on its page.
        inNotes_ = attributes("name") == "notes";
        return;
    }
    if (inNotes_ && name == "title" && parent == "body") {
        inNotesTitle_ = true;  // the notes get a title of their own
        return;
    }
    // A note's title must not reach a later note that has none, so each section of the notes
    // starts with it cleared.
    if (name == "section") {
        if (inNotes_)
            noteTitle_.clear();
        else
            target().blankLine();
        return;
    }
    if (name == "title") {
        if (inNotes_) {
            noteTitlePending_ = true;
            return;
        }
        // A section's title starts its chapter; the body's, the book's text.
        if (parent == "section") target().chapter();
        o.indents = false;
        return;
    }
    // A note's title is held back for its first paragraph, so the p elements inside it must start
    // no line.
    if (inNotes_ && noteTitlePending_) return;
    if (name == "epigraph" || name == "poem" || name == "cite") {
        target().blankLine();
        // end() reads this flag to take back the same step, so a poem inside a cite stands at
        // indent 2 and the text after both at 0.
        o.indents = true;
        ++indent_;
    } else if (name == "text-author") {
        target().startLine(indent_ + 1);
    } else if (name == "p" || name == "v" || name == "subtitle" || name == "td" || name == "th") {
        const bool own = name == "subtitle";
        target().startLine(indent_ + (own ? 1 : 0));
        // A note titled 3 begins its first paragraph with "[3] "; cleared then, the title does not
        // repeat before the second.
        if (inNotes_ && !noteTitle_.empty()) {
            target().text("[" + noteTitle_ + "] ");
            noteTitle_.clear();
        }
    } else if (name == "stanza") {
        target().blankLine();
    } else if (name == "empty-line") {
        target().emptyLine();
    } else if (name == "image") {
        std::string about = attributes("alt");
        if (about.empty()) about = attributes("title");
        // Between paragraphs a picture is a line at the indent of what holds it.
        if (parent != "p" && parent != "v" && parent != "subtitle" && parent != "td") target().startLine(indent_);
        target().picture(about);
    } else if (name == "a" && attributes("type") == "note") {
        inLink_ = true;
        link_.clear();
    }
}

void Fb2Text::end(std::string_view) {
    // Elements past the depth bound end before those in open_, so their count must run down first.
    if (deeper_ > 0) {
        --deeper_;
        return;
    }
    if (open_.empty()) return;
    const Open o = open_.back();
    open_.pop_back();
    if (within("description") || o.name == "description") {
        collecting_ = nullptr;
        if (o.name == "author" && within("title-info")) {
            std::string whole;
            // The slots hold first, middle and last name in that order, whatever order the file
            // has: "Ann", "" and "Lee" give "Ann Lee".
            for (const std::string& part : author_) {
                const std::string t = trimmed(part);
                if (t.empty()) continue;
                if (!whole.empty()) whole += ' ';
                whole += t;
            }
            if (!whole.empty() && authors_.size() < kLongestHeader) authors_ += (authors_.empty() ? "" : ", ") + whole;
        }
        return;
    }
    if (o.name == "binary" || within("binary")) return;
    if (o.indents) --indent_;
    if (o.name == "a" && inLink_) {
        inLink_ = false;
        std::string shown = trimmed(link_);
        // "1" shows as [1], "[1]" stays as it is, and a link with no text shows nothing.
        if (!shown.empty()) target().text(shown.front() == '[' ? shown : "[" + shown + "]");
        return;
    }
    if (o.name == "title") {
        // inNotes_ is set here too, so the notes' own title must be told apart first.
        if (inNotesTitle_) {
            inNotesTitle_ = false;
            return;
        }
        if (inNotes_) {
            noteTitlePending_ = false;
            noteTitle_ = trimmed(noteTitle_);
            return;
        }
        target().endLine();
        target().blankLine();
    } else if (o.name == "p" || o.name == "v" || o.name == "subtitle" || o.name == "text-author" || o.name == "tr") {
        target().endLine();
    } else if (o.name == "epigraph" || o.name == "poem" || o.name == "cite" || o.name == "stanza") {
        target().endLine();
        target().blankLine();
    } else if (o.name == "body") {
        // The line must end before inNotes_ is cleared, as target() would then give the book
        // instead of the notes.
        target().endLine();
        inNotes_ = false;
    }
}

void Fb2Text::text(std::string_view utf8) {
    if (deeper_ > 0) return;
    if (collecting_ != nullptr) {
        appendBounded(*collecting_, utf8);
        return;
    }
    if (within("description") || within("binary") || open_.empty() || inNotesTitle_) return;
    if (inNotes_ && noteTitlePending_) {
        appendBounded(noteTitle_, utf8);
        return;
    }
    if (inLink_) {
        appendBounded(link_, utf8);
        return;
    }
    // Text straight in a section (outside its paragraphs) still shows.
    if (!within("body")) return;
    target().text(utf8);
}

void Fb2Text::finish() {
    writeHeader();
    target().endLine();
}

}  // namespace host::books
