// Joining a hard-wrapped text's lines into paragraphs before they are
// wrapped to the window: what is told once from the file's start.
#pragma once

#include <cstdint>

#include "platform/notepad/engine/Document.h"

namespace notepad {

struct ReflowRules {
    // The text's usual line length in characters; 0 when its start does not
    // look hard-wrapped, and then no line is joined.
    int usualLength = 0;
    // A line with fewer characters (trailing spaces not counted) ends its paragraph.
    int shortBelow = 0;
    // The text's margin: the number of spaces and tabs that most of its
    // lines start with (manual pages, guides and list continuations indent
    // every line). A line that starts with just these goes on the paragraph
    // before it, and shows without them; one with more starts a paragraph,
    // and shows the indent beyond the margin; one with fewer starts a
    // paragraph and shows as it is.
    int margin = 0;
    // Whether the text's lines run on at a deeper indent too: true when
    // its long lines indented beyond the margin are more often followed by
    // a line of the same indent (the option descriptions of a manual page)
    // than by one at the margin after coming straight after a shallower
    // line (the first lines of paragraphs). Then a line of the same indent
    // as a long line before it goes on that line's paragraph. A list
    // item's next line at the column of the item's text always does.
    bool indentedBlocks = false;
};

// How much of the file's start the rules are told from, so that opening a
// long book costs no more than a short one.
inline constexpr int kReflowSampleLines = 200;
inline constexpr std::uint64_t kReflowSampleBytes = 64 * 1024;
// The deepest margin taken for one: an indent of more characters is never
// the text's margin.
inline constexpr int kReflowDeepestMargin = 16;
// The deepest indent a line of an indented block may have and still go on
// the line before it.
inline constexpr int kReflowDeepestBlock = 32;

// The usual length is the length that nine in ten of the sample's non-blank
// lines do not exceed; the text counts as hard-wrapped when at least a third
// of them lie between three quarters of it and it. The margin is the indent
// that most of those lines have, when at least half have it (else none).
// Indented blocks are told from the same lines.
// When not one line break of the sample would join, the text counts as not
// hard-wrapped either, so that "nothing to join" is told from the rules.
// Always the whole file's start, also for a document that is one part of
// the file, so that every part joins its lines as the whole does.
ReflowRules reflowRulesFor(const Document& document);

// Whether reflow joins any of the document's lines: false when its start
// does not look hard-wrapped, and then the text is shown as it is.
inline bool reflowJoinsLines(const ReflowRules& rules) { return rules.usualLength > 0; }

}  // namespace notepad
