// Word wrap of a document into visual lines, one line at a time, the way an
// edit control wraps: nothing about the whole document is kept, so the work
// of a call grows with the length of the line it lays out and nothing else.
#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "platform/notepad/engine/Document.h"
#include "platform/notepad/engine/GlyphWidths.h"
#include "platform/notepad/engine/Hyphenator.h"
#include "platform/notepad/engine/Reflow.h"

namespace notepad {

// Text drawn from x (pixels from the line's left edge) onwards. Tabs split
// a line into runs and belong to none of them.
struct Run {
    int x = 0;
    std::u16string text;

    bool operator==(const Run&) const = default;
};

struct VisualLine {
    std::uint64_t begin = 0;  // byte offset of the first character
    // Byte offset where the next visual line begins (past the line break, if
    // the line ends in one), or TextLayout::kNoNextLine for the last line.
    std::uint64_t end = 0;
    std::vector<Run> runs;
    // With page breaks on: the line starts a new page (a chapter heading, or
    // the text after a form feed).
    bool newPage = false;
    // With page breaks on: the line is a chapter heading (and starts a page).
    bool chapterHeading = false;
};

// A line's text as it reads: its runs joined by a space where a tab parts
// them, without spaces at either end.
std::u16string shownText(const VisualLine& line);

// What the layout follows besides the widths; both are optional.
struct LayoutRules {
    const ReflowRules* reflow = nullptr;  // join hard-wrapped lines (ReflowReader)
    Hyphenator* hyphenator = nullptr;     // break a word that does not fit at a hyphenation point
    // A chapter heading on a line of its own after a blank line, and the
    // text after a form feed, start a new page (VisualLine::newPage); a form
    // feed ends its line.
    bool pageBreaks = false;
};

class TextLayout {
public:
    static constexpr std::uint64_t kNoNextLine = std::numeric_limits<std::uint64_t>::max();

    // wrapWidth and tabWidth in pixels; values below 1 count as 1.
    TextLayout(const Document& document, GlyphWidths& widths, int wrapWidth, int tabWidth, LayoutRules rules = {});

    // Lays out the visual line starting at begin, which must be the start of
    // a visual line (textBegin() or the end of another line).
    //
    // Wrap rules: a line breaks after the last run of spaces (or tab, or
    // hyphen) that still fits; spaces and tabs never push a break themselves
    // but hang past the edge; a word wider than the whole line breaks after
    // its last character that fits, and every line takes at least one
    // character. A soft hyphen takes no room and is a break that shows "-"
    // when the line ends there (and the "-" fits). With a hyphenator, a
    // word that does not fit breaks at its last hyphenation point whose
    // part and "-" fit, before any earlier break. A document that ends in a line break has one more, empty,
    // line after it, as an edit control shows; so has an empty document.
    VisualLine lineAt(std::uint64_t begin) const;

    // True when no visual line starts at offset: it is kNoNextLine, or the
    // end of a text that does not end in a line break.
    bool atEnd(std::uint64_t offset) const;

    // The empty line that follows a final line break (not the one line of an
    // empty document), or a form feed that ends the text: an edit control
    // shows it, but it holds no text.
    bool isTrailingEmptyLine(const VisualLine& line) const {
        return line.begin >= textEnd() && textEnd() > textBegin();
    }

    std::uint64_t textBegin() const { return document_.textBegin(); }
    std::uint64_t textEnd() const { return document_.size(); }
    const Document& document() const { return document_; }

private:
    // Past the form feeds at `at` and the line break after them, with page breaks on.
    std::uint64_t pastFormFeeds(std::uint64_t at) const;
    // Whether the source line at `at` is a chapter heading after a blank line
    // (or a form feed) or at the text's start.
    bool startsChapter(std::uint64_t at) const;
    // The code unit before `at` (a byte, or two in UTF-16): enough to tell
    // line breaks, spaces and form feeds.
    char32_t unitBefore(std::uint64_t at) const;

    const Document& document_;
    GlyphWidths& widths_;
    int wrapWidth_;
    int tabWidth_;
    LayoutRules rules_;
};

}  // namespace notepad
