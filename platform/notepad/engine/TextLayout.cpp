#include "platform/notepad/engine/TextLayout.h"

#include <algorithm>

#include "platform/notepad/engine/Decoder.h"

namespace notepad {

namespace {

void appendUtf16(std::u16string& s, char32_t c) {
    if (c < 0x10000) {
        s.push_back(static_cast<char16_t>(c));
    } else {
        c -= 0x10000;
        s.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
        s.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
    }
}

// Builds one visual line: runs of text, the pen position, and the last
// place the line may break.
class LineBuilder {
public:
    explicit LineBuilder(int wrapWidth) : wrapWidth_(wrapWidth), hangLimit_(std::int64_t{wrapWidth} + 1) {}

    std::int64_t x() const { return x_; }
    bool empty() const { return !placed_; }
    bool canBreak() const { return hasBreak_; }

    void put(char32_t c, int width) {
        if (!inRun_) {
            runs_.push_back(Run{static_cast<int>(x_), {}});
            inRun_ = true;
        }
        appendUtf16(runs_.back().text, c);
        advanceBy(width);
    }

    // Spaces and tabs hang past the edge: beyond it they are not stored and
    // the pen stops just past the edge, so that nothing more fits.
    void putSpace(char32_t c, int width) {
        if (x_ < wrapWidth_) {
            put(c, width);
        } else {
            inRun_ = false;
            advanceBy(width);
        }
    }

    void putTab(int tabWidth) {
        inRun_ = false;
        x_ = std::min((x_ / tabWidth + 1) * tabWidth, hangLimit_);
        placed_ = true;
    }

    void markBreak(std::uint64_t offset) {
        hasBreak_ = true;
        breakOffset_ = offset;
        breakRuns_ = runs_.size();
        breakRunLength_ = runs_.empty() ? 0 : runs_.back().text.size();
    }

    // Ends the line at the last break mark.
    std::uint64_t cutAtBreak() {
        runs_.resize(breakRuns_);
        if (!runs_.empty()) runs_.back().text.resize(breakRunLength_);
        return breakOffset_;
    }

    std::vector<Run> takeRuns() { return std::move(runs_); }

private:
    void advanceBy(int width) {
        x_ = std::min(x_ + width, std::max(x_, hangLimit_));
        placed_ = true;
    }

    int wrapWidth_;
    std::int64_t hangLimit_;
    std::int64_t x_ = 0;
    bool placed_ = false;
    bool inRun_ = false;
    std::vector<Run> runs_;

    bool hasBreak_ = false;
    std::uint64_t breakOffset_ = 0;
    std::size_t breakRuns_ = 0;
    std::size_t breakRunLength_ = 0;
};

}  // namespace

TextLayout::TextLayout(const Document& document, GlyphWidths& widths, int wrapWidth, int tabWidth)
    : document_(document), widths_(widths), wrapWidth_(std::max(1, wrapWidth)), tabWidth_(std::max(1, tabWidth)) {}

VisualLine TextLayout::lineAt(std::uint64_t begin) const {
    Decoder decoder(document_, begin);
    VisualLine line;
    line.begin = decoder.offset();
    line.end = kNoNextLine;

    LineBuilder builder(wrapWidth_);
    std::uint64_t charBegin = decoder.offset();
    DecodedChar ch{};
    for (; decoder.next(ch); charBegin = ch.after) {
        const char32_t c = ch.codePoint;
        if (c == U'\n') {
            line.end = ch.after;
            break;
        }
        if (c == U'\t') {
            builder.putTab(tabWidth_);
            builder.markBreak(ch.after);
            continue;
        }
        if (c < 0x20) continue;  // other control characters take no room

        const int width = std::max(0, widths_.advance(c));
        if (c == U' ') {
            builder.putSpace(c, width);
            builder.markBreak(ch.after);
            continue;
        }
        if (builder.x() + width > wrapWidth_ && !builder.empty()) {
            line.end = builder.canBreak() ? builder.cutAtBreak() : charBegin;
            break;
        }
        builder.put(c, width);
        if (c == U'-') builder.markBreak(ch.after);
    }
    line.runs = builder.takeRuns();
    return line;
}

bool TextLayout::atEnd(std::uint64_t offset) const {
    if (offset == kNoNextLine || offset > document_.size()) return true;
    if (offset < document_.size()) return false;
    // At the end of the text one more (empty) line follows a final line
    // break, and an empty document still has its one empty line.
    return !(document_.size() == document_.textBegin() || document_.endsWithLineBreak());
}

}  // namespace notepad
