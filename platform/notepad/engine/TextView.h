// The lines of a document on screen, scrolled as an edit control scrolls.
// Holds only the visible lines; scrolling lays out the lines it passes
// over and the new page, never the document.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/notepad/engine/TextLayout.h"

namespace notepad {

class TextView {
public:
    // linesPerPage: lines fully shown; values below 1 count as 1.
    TextView(const TextLayout& layout, int linesPerPage);

    // The page from the top line: up to linesPerPage lines, plus the line
    // below them (shown in part) when there is one; with page breaks, no
    // line from the next that starts a new page on.
    const std::vector<VisualLine>& visibleLines() const { return lines_; }

    int linesPerPage() const { return static_cast<int>(linesPerPage_); }

    // Scrolls down by a whole page, the lines fully shown, when a line of the
    // text follows them; at the end it does not move, so the last page shows
    // the rest of the document with paper below it and repeats no line of
    // the page before. The empty line after the text's final line break
    // never starts a page. A line that starts a new page (a chapter) ends
    // the move there, and blank lines before one, as many as a page holds,
    // are passed over to it. False when the view did not move.
    bool pageDown();
    // Scrolls down by one line under the same rule: as far as the text's
    // last line at the top. False when it did not move.
    bool lineDown();

    // Share of the document's text up to the end of the last fully visible
    // line: 1.0 once the end is in view, and for an empty document.
    double progress() const;

    std::uint64_t topOffset() const { return top_; }
    // Index of the top line among the document's visual lines, 0 for the
    // first. Known from the scrolling that got there; after scrollTo it is
    // counted once, from the document's start, when asked.
    std::uint64_t firstVisibleLine() const;
    // Puts the visual line that starts at visualLineBegin at the top.
    void scrollTo(std::uint64_t visualLineBegin);

    // The page the view shows, 0 for the first, as Page Down counts pages
    // from the document's start, and the text of the chapter heading in
    // force there (the last one at or before the top; empty when none).
    // Known from the paging that got there; after a jump or a line step
    // they are counted from the start once, when asked.
    std::uint64_t pageIndex() const { return bearing().page; }
    const std::u16string& chapter() const { return bearing().chapter; }

private:
    struct Bearing {
        std::uint64_t page = 0;
        std::u16string chapter;
    };
    const Bearing& bearing() const;
    // What the top line makes of the bearing of the page before it.
    void takeHeading(Bearing& b) const;

    bool scrollBy(std::size_t count);
    // Lays out lines after the last one held until `lines` has `count` of
    // them or the document ends.
    void extend(std::vector<VisualLine>& lines, std::size_t count) const;
    // Where a page of `count` lines from lines[from] ends: before the first
    // line after its first that starts a new page, or after `count` lines.
    static std::size_t pageEnd(const std::vector<VisualLine>& lines, std::size_t from, std::size_t count);
    // Drops the lines from the first after the top that starts a new page.
    void cutAtNewPage();
    // A line that shows nothing and starts no page.
    static bool isBlank(const VisualLine& line);

    const TextLayout& layout_;
    std::size_t linesPerPage_;
    std::uint64_t top_;
    mutable std::optional<std::uint64_t> firstLine_;
    mutable std::optional<Bearing> bearing_;
    std::vector<VisualLine> lines_;
};

}  // namespace notepad
