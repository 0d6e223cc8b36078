#include "platform/notepad/engine/ReflowReader.h"

#include <algorithm>

#include "platform/notepad/engine/Letters.h"

namespace notepad {

namespace {

bool isBlank(char32_t c) { return c == U' ' || c == U'\t'; }

}  // namespace

ReflowReader::ReflowReader(const Document& document, std::uint64_t offset, const ReflowRules* rules)
    : decoder_(document, offset), rules_(rules != nullptr && rules->usualLength > 0 ? rules : nullptr),
      rangeBegin_(document.rangeBegin()) {
    nextBegin_ = decoder_.offset();
    if (!rules_) return;
    window_ = static_cast<std::uint64_t>(rules_->shortBelow + 2) * 4;
    const bool atLineStart = lookBack(document, decoder_.offset());
    const int margin = std::clamp(rules_->margin, 0, kReflowDeepestMargin);
    if (!atLineStart || margin == 0) return;
    // The first line of a paragraph: its margin is not shown, as when it is
    // read on from the line break before it.
    std::array<DecodedChar, kReflowDeepestBlock + 1> start{};
    bool blankOnly = false;
    const int n = readLineStart(start.data(), margin, blankOnly);
    if (n == margin && blankOnly) {
        for (int i = 0; i < margin; ++i) account(start[static_cast<std::size_t>(i)].codePoint);
    } else {
        putBack(start.data(), n);
    }
}

bool ReflowReader::lookBack(const Document& document, std::uint64_t offset) {
    // The bytes of at most `window` characters before the start, in the file.
    const std::uint64_t fileAt = document.rangeBegin() + offset;
    const std::uint64_t first = document.fileTextBegin();
    const bool wide = document.encoding() == Encoding::Utf16Le || document.encoding() == Encoding::Utf16Be;
    const std::uint64_t unit = wide ? 2 : 1;
    const std::uint64_t window = window_;
    const std::uint8_t* bytes = document.fileBytes();
    auto isBreakAt = [&](std::uint64_t at) {
        if (!wide) return bytes[at] == 0x0A || bytes[at] == 0x0D;
        const std::uint8_t lo = document.encoding() == Encoding::Utf16Le ? bytes[at] : bytes[at + 1];
        const std::uint8_t hi = document.encoding() == Encoding::Utf16Le ? bytes[at + 1] : bytes[at];
        return hi == 0 && (lo == 0x0A || lo == 0x0D);
    };
    std::uint64_t from = fileAt;
    bool lineStart = false;
    while (true) {
        if (from < first + unit) {
            from = first;
            lineStart = true;
            break;
        }
        if (isBreakAt(from - unit)) {
            lineStart = true;
            break;
        }
        if (fileAt - from >= window) break;
        from -= unit;
    }
    if (!lineStart) {
        // Longer than any short line: only its last characters matter. Start
        // on a character's first byte.
        if (document.encoding() == Encoding::Utf8)
            while (from < fileAt && (bytes[from] & 0xC0) == 0x80) ++from;
        count_ = ink_ = rules_->shortBelow;
        indentKnown_ = false;
    } else {
        lineStart_ = from;
    }
    Decoder back = Decoder::overFile(document, from);
    DecodedChar ch{};
    while (back.offset() < fileAt && back.next(ch)) account(ch.codePoint);
    return lineStart && from >= fileAt;
}

void ReflowReader::account(char32_t c) {
    if (c == U'\n') {
        count_ = ink_ = 0;
        shape_ = {};
        last_ = beforeLast_ = 0;
        indentKnown_ = true;
        return;
    }
    count_ = std::min(count_ + 1, 1 << 20);
    if (count_ <= kReflowDeepestBlock + 1) shape_.add(c);
    if (!isBlank(c)) ink_ = count_;
    beforeLast_ = last_;
    last_ = c;
}

ReflowReader::GoesOnAt ReflowReader::goesOnAt(std::uint64_t lineEnd) const {
    // Past the margin, the indents at which the next line may go on this
    // one are told from this line's start, known when it was read (from the
    // line before, or looked back at). A line longer than the look back
    // reaches has none, from wherever it is read.
    const int margin = std::clamp(rules_->margin, 0, kReflowDeepestMargin);
    GoesOnAt at{margin, -1, -1};
    if (!indentKnown_ || rangeBegin_ + lineEnd - lineStart_ > window_) return at;
    if (shape_.hang() >= 0 && shape_.hang() <= kReflowDeepestBlock) at.hang = shape_.hang();
    const int indent = shape_.indent();
    if (rules_->indentedBlocks && indent > margin && indent <= kReflowDeepestBlock) {
        // In a text of indented blocks, a deeper line goes on at its own
        // indent, not back at the margin.
        at.block = indent;
        at.margin = -1;
    }
    return at;
}

bool ReflowReader::lineIsLong() const { return ink_ > 0 && ink_ >= rules_->shortBelow; }

bool ReflowReader::joinsTight(char32_t following) const {
    if (isBlank(last_)) return true;  // the line's own trailing space separates the words
    if (last_ == kSoftHyphen) return isLetter(following);
    // U+2010 is the hyphen text formatters break words with.
    return (last_ == U'-' || last_ == U'\u2010') && isLetter(beforeLast_) && isLowercase(following);
}

bool ReflowReader::pull(DecodedChar& out) {
    if (aheadFirst_ < aheadEnd_) {
        out = ahead_[static_cast<std::size_t>(aheadFirst_++)];
        return true;
    }
    return decoder_.next(out);
}

void ReflowReader::putBack(const DecodedChar* chars, int count) {
    if (aheadFirst_ < aheadEnd_) {
        // All of them came from what was read ahead, and are still there.
        aheadFirst_ -= count;
        return;
    }
    std::copy(chars, chars + count, ahead_.begin());
    aheadFirst_ = 0;
    aheadEnd_ = count;
}

int ReflowReader::readLineStart(DecodedChar* into, int most, bool& blankOnly) {
    // Up to `most` characters, to the first that is a line break or not blank.
    blankOnly = true;
    int n = 0;
    while (n < most && pull(into[n])) {
        if (!isBlank(into[n++].codePoint)) {
            blankOnly = false;
            break;
        }
    }
    return n;
}

int ReflowReader::readListMark(DecodedChar* into, int n) {
    // On from a line's first character that is not blank, while it may be a
    // list item's mark or an option: to the blank after the mark, the text
    // after the option, or the first character that tells it is neither.
    LineShape shape;
    for (int i = 0; i < n; ++i) shape.add(into[i].codePoint);
    while (shape.inMark() && n < kAhead && pull(into[n])) {
        shape.add(into[n].codePoint);
        if (into[n++].codePoint == U'\n') break;
    }
    return n;
}

bool ReflowReader::next(DecodedChar& out) {
    if (!pull(out)) return false;
    nextBegin_ = out.after;
    if (rules_ == nullptr) return true;
    if (out.codePoint != U'\n') {
        account(out.codePoint);
        return true;
    }
    // A line break. The next line goes on the paragraph when this one is
    // long and it starts with just the margin (or this list item's hanging
    // indent, or in an indented block this line's indent), then a character
    // that is neither blank nor a line break.
    const std::uint64_t lineEnd = out.after;
    const int margin = std::clamp(rules_->margin, 0, kReflowDeepestMargin);
    const GoesOnAt at = goesOnAt(lineEnd);
    const int reach = std::max({margin, at.hang, at.block});
    std::array<DecodedChar, kAhead> start{};
    bool blankOnly = false;
    int n = readLineStart(start.data(), reach + 1, blankOnly);
    const int lead = blankOnly ? n : n - 1;  // the blanks the next line starts with, as far as read
    const bool textFollows = !blankOnly && start[static_cast<std::size_t>(lead)].codePoint != U'\n';
    bool goesOn = lineIsLong() && textFollows && (lead == at.margin || lead == at.hang || lead == at.block);
    // A list item starts a paragraph of its own, and a table's rows keep
    // their lines.
    if (goesOn) {
        n = readListMark(start.data(), n);
        LineShape next;
        for (int i = 0; i < n; ++i) next.add(start[static_cast<std::size_t>(i)].codePoint);
        goesOn = !next.item() && !next.tableRow() && !shape_.tableRow();
    }
    const auto l = static_cast<std::size_t>(lead);
    const bool tight = goesOn && joinsTight(start[l].codePoint);
    account(U'\n');
    lineStart_ = rangeBegin_ + lineEnd;
    if (!goesOn) {
        // The line break stays; the margin of the line after it is not shown.
        int hidden = 0;
        if (margin > 0 && lead >= margin) {
            for (int i = 0; i < margin; ++i) account(start[static_cast<std::size_t>(i)].codePoint);
            hidden = margin;
        }
        putBack(start.data() + hidden, n - hidden);
        return true;
    }
    const DecodedChar following = start[l];
    for (std::size_t i = 0; i < l; ++i) account(start[i].codePoint);
    if (tight) {
        account(following.codePoint);
        putBack(&start[l + 1], n - lead - 1);
        out = following;
        nextBegin_ = following.after;
        return true;
    }
    putBack(&start[l], n - lead);
    const std::uint64_t followingBegin = lead > 0 ? start[l - 1].after : lineEnd;
    out = DecodedChar{U' ', followingBegin};
    nextBegin_ = followingBegin;
    return true;
}

}  // namespace notepad
