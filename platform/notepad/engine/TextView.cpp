#include "platform/notepad/engine/TextView.h"

#include <algorithm>

namespace notepad {

TextView::TextView(const TextLayout& layout, int linesPerPage)
    : layout_(layout), linesPerPage_(static_cast<std::size_t>(std::max(1, linesPerPage))), top_(layout.textBegin()) {
    scrollTo(top_);
}

void TextView::extend(std::vector<VisualLine>& lines, std::size_t count) const {
    if (lines.empty()) lines.push_back(layout_.lineAt(top_));
    while (lines.size() < count && !layout_.atEnd(lines.back().end)) lines.push_back(layout_.lineAt(lines.back().end));
}

std::size_t TextView::pageEnd(const std::vector<VisualLine>& lines, std::size_t from, std::size_t count) {
    for (std::size_t i = from + 1; i < lines.size() && i < from + count; ++i)
        if (lines[i].newPage) return i;
    return std::min(lines.size(), from + count);
}

bool TextView::isBlank(const VisualLine& line) { return line.runs.empty() && !line.newPage; }

void TextView::cutAtNewPage() {
    // A line that starts a page of its own is not shown below this one, not even in part.
    lines_.resize(pageEnd(lines_, 0, lines_.size()));
}

void TextView::scrollTo(std::uint64_t visualLineBegin) {
    top_ = std::clamp(visualLineBegin, layout_.textBegin(), layout_.textEnd());
    firstLine_.reset();
    if (top_ == layout_.textBegin()) firstLine_ = 0;
    lines_.clear();
    extend(lines_, linesPerPage_ + 1);
    cutAtNewPage();
    bearing_.reset();
    if (top_ == layout_.textBegin()) {
        bearing_ = Bearing{};
        takeHeading(*bearing_);
    }
}

void TextView::takeHeading(Bearing& b) const {
    if (lines_.front().chapterHeading) b.chapter = shownText(lines_.front());
}

const TextView::Bearing& TextView::bearing() const {
    if (!bearing_) {
        // Paged from the start as far as the top.
        TextView from(layout_, static_cast<int>(linesPerPage_));
        Bearing before = *from.bearing_;
        while (from.top_ < top_) {
            before = *from.bearing_;
            if (!from.pageDown()) break;
        }
        bearing_ = from.top_ <= top_ ? *from.bearing_ : before;
    }
    return *bearing_;
}

bool TextView::scrollBy(std::size_t count) {
    // The lines from the top through the page that would follow the move.
    std::vector<VisualLine> lines = std::move(lines_);
    extend(lines, count + linesPerPage_ + 1);
    // A scroll moves by its whole step or not at all: as far as a line of
    // the text still comes to the top, so the last page is the rest of the
    // text and repeats nothing. The empty line after a final line break is
    // shown below the text's last line, never alone on a page.
    // A line that starts a page ends the step before it.
    const std::size_t stop = pageEnd(lines, 0, count + 1);
    std::size_t to = std::min(count, stop);
    // Blank lines that a new page follows within a page's reach start no
    // page of paper: the page starts at the break.
    if (to == count) {
        std::size_t j = to;
        while (j < lines.size() && isBlank(lines[j])) ++j;
        if (j < lines.size() && lines[j].newPage) to = j;
    }
    const bool canMove = lines.size() > to && !layout_.isTrailingEmptyLine(lines[to]);
    const std::size_t step = canMove ? to : 0;
    const auto first = lines.begin() + static_cast<std::ptrdiff_t>(step);
    const auto last = lines.begin() + static_cast<std::ptrdiff_t>(std::min(lines.size(), step + linesPerPage_ + 1));
    lines_.assign(std::make_move_iterator(first), std::make_move_iterator(last));
    extend(lines_, linesPerPage_ + 1);
    cutAtNewPage();
    top_ = lines_.front().begin;
    if (firstLine_) *firstLine_ += step;
    if (step > 0 && bearing_ && count == linesPerPage_) {
        ++bearing_->page;
        takeHeading(*bearing_);
    } else if (step > 0) {
        bearing_.reset();  // a line step: the page is counted again when asked
    }
    return step > 0;
}

std::uint64_t TextView::firstVisibleLine() const {
    if (!firstLine_) {
        std::uint64_t n = 0;
        // Lays out every line above the top one, so the cost grows with the distance from the
        // start.
        for (std::uint64_t at = layout_.textBegin(); at < top_ && !layout_.atEnd(at); at = layout_.lineAt(at).end) ++n;
        firstLine_ = n;
    }
    return *firstLine_;
}

bool TextView::pageDown() { return scrollBy(linesPerPage_); }

bool TextView::lineDown() { return scrollBy(1); }

double TextView::progress() const {
    const std::uint64_t begin = layout_.textBegin();
    const std::uint64_t end = layout_.textEnd();
    if (end <= begin) return 1.0;
    const std::size_t full = std::min(lines_.size(), linesPerPage_);
    // The last line's end is kNoNextLine, the largest 64-bit value; the cap turns it into the
    // text's end, which gives exactly 1.0.
    const std::uint64_t shown = std::min(lines_[full - 1].end, end);
    return static_cast<double>(shown - begin) / static_cast<double>(end - begin);
}

}  // namespace notepad
