/*
 * Turns the elements and text of an HTML document into a BookText's lines, chapters, pictures and
 * notes. start() records on open_ what an element changed (a hidden part, an indent, a notes part,
 * a link), and end() pops that record to undo it, going by the record and not by the name it is
 * given. The counters say what holds at the moment: text other than the title is dropped while
 * hidden_ is above 0, and target() gives the notes while notes_ is. A note link's text is held in
 * link_ until the link ends.
 */
#include "host/books/HtmlText.h"

#include <array>

namespace host::books {

namespace {

constexpr std::size_t kDeepest = 512;

bool isOneOf(std::string_view name, std::initializer_list<std::string_view> names) {
    for (const std::string_view n : names)
        if (n == name) return true;
    return false;
}

// Elements whose content is a line (or lines) of its own.
bool isBlock(std::string_view n) {
    return isOneOf(n, {"p",       "div",     "li",         "dt",      "dd",     "h3",       "h4",     "h5",     "h6",
                       "tr",      "caption", "figcaption", "address", "center", "header",   "footer", "nav",    "main",
                       "article", "section", "aside",      "table",   "ul",     "ol",       "dl",     "figure", "body",
                       "td",      "th",      "blockquote", "pre",     "form",   "fieldset", "legend"});
}

bool isNotes(const Attributes& a) {
    const std::string type = a("type"), role = a("role"), cls = a("class");
    // Whole words are compared, so singular and plural are both listed.
    for (const std::string_view word : {"footnote", "footnotes", "endnote", "endnotes", "rearnote", "rearnotes"})
        if (hasWord(type, word)) return true;
    return role == "doc-endnotes" || role == "doc-footnote" || role == "doc-endnote" || hasWord(cls, "footnotes");
}

int noteLinkKind(const Attributes& a) {
    const std::string type = a("type"), role = a("role"), cls = a("class");
    if (hasWord(type, "noteref") || role == "doc-noteref" || hasWord(cls, "footnote-ref")) return 1;
    if (role == "doc-backlink" || hasWord(cls, "footnote-back")) return 2;
    return 0;
}

bool hasAsciiLetterOrDigit(std::string_view s) {
    // Setting bit 0x20 folds case: 'A' (0x41) becomes 'a' (0x61).
    for (const unsigned char c : s)
        if ((c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z')) return true;
    return false;
}

}  // namespace

// Without its own header the document counts it as done from the start, so writeHeader() never
// writes one.
HtmlText::HtmlText(BookText& out, bool ownHeader) : out_(out), ownHeader_(ownHeader), headerDone_(!ownHeader) {}

BookText& HtmlText::target() { return notes_ > 0 ? out_.notes() : out_; }

void HtmlText::writeHeader() {
    if (headerDone_) return;
    headerDone_ = true;
    if (!title_.empty() || !author_.empty()) out_.header(title_, author_);
}

void HtmlText::block() {
    // A list item's first paragraph goes on with the item's number.
    if (markerOnly_) return;
    target().startLine(indent_);
}

void HtmlText::start(std::string_view rawName, const Attributes& attributes) {
    const std::string name = lowerAscii(rawName);
    if (open_.size() >= kDeepest) {
        ++deeper_;
        return;
    }
    Open o{name};
    if (name == "html") {
        if (language_.empty()) language_ = attributes("lang");
    } else if (name == "title" && hidden_ == 1 && open_.size() >= 1 && open_.back().name == "head") {
        // Only a title directly in the head counts, not one inside an svg.
        inTitle_ = true;
    } else if (name == "meta" && ownHeader_) {
        if (lowerAscii(attributes("name")) == "author" && author_.empty()) author_ = attributes("content");
    } else if (isOneOf(name, {"head", "script", "style", "template", "noscript", "svg", "math", "object"})) {
        o.hidden = true;
    }
    // A count, since hidden parts nest: a style in the head must not show the rest of the head
    // when it ends.
    if (o.hidden) ++hidden_;
    open_.push_back(o);
    if (hidden_ > 0) return;
    if (name == "body") writeHeader();

    if (isNotes(attributes)) {
        // Set before the element is dealt with below, so that its own line goes to the notes
        // already.
        open_.back().notes = true;
        ++notes_;
    }
    const int link = name == "a" ? noteLinkKind(attributes) : 0;
    // A note link inside another is not begun anew; its text joins the outer one's.
    if (link != 0 && linkKind_ == 0) {
        open_.back().noteLink = link;
        linkKind_ = link;
        link_.clear();
        return;
    }
    if (name == "h1" || name == "h2") {
        // Notes keep to their own chapter; a heading among them is a line.
        if (notes_ == 0) target().chapter();
        block();
    } else if (name == "blockquote") {
        block();
        open_.back().indents = true;
        ++indent_;
    } else if (name == "pre") {
        block();
        ++pre_;
    } else if (name == "ol" || name == "ul") {
        open_.back().numbered = name == "ol";
        // An item adds one before it is written, so start="5" is kept as 4. At most eight digits
        // are taken, which fit an int.
        if (const std::string start = attributes("start");
            !start.empty() && start.size() < 9 && start.find_first_not_of("0123456789") == std::string::npos)
            open_.back().item = std::stoi(start) - 1;
        block();
    } else if (name == "li") {
        block();
        // The list it is an item of, if it is in one.
        for (auto it = open_.rbegin() + 1; it != open_.rend(); ++it) {
            // The search goes outwards from the item, past wrappers such as a div, to the nearest
            // list.
            if (it->name != "ol" && it->name != "ul") continue;
            ++it->item;
            if (it->numbered)
                target().text(notes_ > 0 ? "[" + std::to_string(it->item) + "] " : std::to_string(it->item) + ". ");
            else
                target().text("\xE2\x80\xA2 ");
            // With this set, block() starts no new line, so a p inside the li follows its number
            // or bullet.
            markerOnly_ = true;
            break;
        }
    } else if (name == "br") {
        target().endLine();
    } else if (name == "hr") {
        target().blankLine();
    } else if (name == "img" || name == "image") {
        markerOnly_ = false;
        std::string about = attributes("alt");
        if (about.empty()) about = attributes("title");
        target().picture(about);
    } else if (name == "td" || name == "th") {
        target().text(" ");
    } else if (isBlock(name)) {
        block();
    }
}

void HtmlText::end(std::string_view rawName) {
    if (deeper_ > 0) {
        --deeper_;
        return;
    }
    if (open_.empty()) return;
    const std::string name = lowerAscii(rawName);
    // HTML's parser closes what it opened, so the element that ends is the last one open.
    const Open o = open_.back();
    open_.pop_back();
    if (o.hidden) {
        --hidden_;
        if (o.name == "head" && ownHeader_) writeHeader();
        return;
    }
    // Must come before the hidden_ test: the title stands in the head, which is hidden.
    if (inTitle_ && o.name == "title") inTitle_ = false;
    if (hidden_ > 0) return;
    if (o.noteLink != 0) {
        // A reference reads [1]; the way back from a note shows only when it is the note's number.
        std::string shown = link_;
        while (!shown.empty() && (shown.back() == ' ' || shown.back() == '.')) shown.pop_back();
        // (An arrow back shows nothing.)
        if (!shown.empty() && (o.noteLink == 1 || hasAsciiLetterOrDigit(shown))) {
            // A reference "3." was cut to "3" and shows as [3]; "[3]" gets no second pair.
            if (shown.front() != '[') shown = "[" + shown + "]";
            markerOnly_ = false;
            target().text(shown);
            if (o.noteLink == 2) target().text(" ");
        }
        linkKind_ = 0;
        link_.clear();
        return;
    }
    if (o.indents) --indent_;
    if (o.name == "pre") --pre_;
    // An empty item must not make the next block go on with its line.
    if (o.name == "li") markerOnly_ = false;
    if (o.name == "h1" || o.name == "h2") {
        target().endLine();
        target().blankLine();
    } else if (isBlock(o.name) || o.name == "li") {
        target().endLine();
        if (isOneOf(o.name, {"section", "article", "table", "ul", "ol", "dl", "blockquote", "figure", "aside"}))
            target().blankLine();
    }
    if (o.notes) {
        // The line ends while target() still gives the notes; after the count drops it may be the
        // book's.
        target().endLine();
        --notes_;
    }
}

void HtmlText::text(std::string_view utf8) {
    if (inTitle_) {
        if (title_.size() < 4096) title_.append(utf8);
        return;
    }
    if (hidden_ > 0 || deeper_ > 0) return;
    if (linkKind_ != 0) {
        if (link_.size() < 256) link_.append(utf8);
        return;
    }
    // Blanks between an li and its p do not count as content, or the p would leave the number on a
    // line alone.
    if (utf8.find_first_not_of(" \t\r\n") != std::string_view::npos) markerOnly_ = false;
    if (pre_ == 0) {
        // Text outside any element a line was started for starts its own.
        target().text(utf8);
        return;
    }
    // Preformatted text keeps its lines.
    for (std::size_t at = 0; at <= utf8.size();) {
        // Two lines "a" and "b" write a, start a line and write b. After the last piece `at` is
        // the size plus one, which ends the loop.
        const std::size_t nl = std::min(utf8.find('\n', at), utf8.size());
        target().text(utf8.substr(at, nl - at));
        if (nl < utf8.size()) block();
        at = nl + 1;
    }
}

void HtmlText::finish() {
    // Does nothing if the head's end or the body has written the header.
    writeHeader();
    target().endLine();
}

}  // namespace host::books
