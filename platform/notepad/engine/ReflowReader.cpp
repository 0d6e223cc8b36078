/*
 * Turns decoded characters into reflowed ones by reading one character ahead at a line break. With
 * rules set, next() feeds what it reads to account(), which keeps the source line's length and
 * last two characters; at a break, joins() and joinsTight() decide from that state and the
 * following character whether the break stays, becomes a space or vanishes. lookBack() fills the
 * same state when reading starts in mid-line.
 */
#include "platform/notepad/engine/ReflowReader.h"

#include <algorithm>

#include "platform/notepad/engine/Letters.h"

namespace notepad {

namespace {

bool isBlank(char32_t c) { return c == U' ' || c == U'\t'; }

}  // namespace

// Rules with a usualLength of 0 are dropped here, so next() tests the pointer alone. Kept rules
// are not copied and must outlive the reader.
ReflowReader::ReflowReader(const Document& document, std::uint64_t offset, const ReflowRules* rules)
    : decoder_(document, offset), rules_(rules != nullptr && rules->usualLength > 0 ? rules : nullptr) {
    if (rules_) lookBack(document, decoder_.offset());
}

void ReflowReader::lookBack(const Document& document, std::uint64_t offset) {
    // The bytes of at most `window` characters before the start, in the file.
    const std::uint64_t fileAt = document.rangeBegin() + offset;
    const std::uint64_t first = document.fileTextBegin();
    const bool wide = document.encoding() == Encoding::Utf16Le || document.encoding() == Encoding::Utf16Be;
    const std::uint64_t unit = wide ? 2 : 1;
    // A UTF-8 character takes at most four bytes, so the window spans at least shortBelow + 2
    // characters: 224 bytes for a shortBelow of 54.
    const std::uint64_t window = static_cast<std::uint64_t>(rules_->shortBelow + 2) * 4;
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
        // Preset so that joins() passes its length test for the rest of this line, whose true
        // length is not measured.
        count_ = ink_ = rules_->shortBelow;
    }
    Decoder back = Decoder::overFile(document, from);
    DecodedChar ch{};
    while (back.offset() < fileAt && back.next(ch)) account(ch.codePoint);
}

void ReflowReader::account(char32_t c) {
    if (c == U'\n') {
        count_ = ink_ = 0;
        last_ = beforeLast_ = 0;
        return;
    }
    // The cap keeps the count from overflowing in a text without line breaks.
    count_ = std::min(count_ + 1, 1 << 20);
    if (!isBlank(c)) ink_ = count_;
    beforeLast_ = last_;
    last_ = c;
}

bool ReflowReader::joins(char32_t following) const {
    if (ink_ == 0 || ink_ < rules_->shortBelow) return false;  // a blank or a short line
    return following != U'\n' && !isBlank(following);          // not before a blank or indented line
}

bool ReflowReader::joinsTight(char32_t following) const {
    if (isBlank(last_)) return true;  // the line's own trailing space separates the words
    if (last_ == kSoftHyphen) return isLetter(following);
    // "exam-" before "ple" joins as "exam-ple", the hyphen having been handed out already;
    // "Anglo-" before "Saxon" gets a space.
    return last_ == U'-' && isLetter(beforeLast_) && isLowercase(following);
}

bool ReflowReader::next(DecodedChar& out) {
    if (pending_) {
        out = *pending_;
        pending_.reset();
    } else if (!decoder_.next(out)) {
        return false;
    }
    if (rules_ == nullptr) return true;
    if (out.codePoint != U'\n') {
        account(out.codePoint);
        return true;
    }
    const DecodedChar lineBreak = out;
    DecodedChar following{};
    const bool more = decoder_.next(following);
    if (!more || !joins(following.codePoint)) {
        if (more) {
            pending_ = following;
            pendingFrom_ = lineBreak.after;
        }
        account(U'\n');
        return true;
    }
    const bool tight = joinsTight(following.codePoint);
    // joinsTight() has to be asked before this, which clears last_ and beforeLast_.
    account(U'\n');
    if (tight) {
        account(following.codePoint);
        out = following;
        return true;
    }
    pending_ = following;
    // The decoder is already one character further, so offset() needs the place right after the
    // break.
    pendingFrom_ = lineBreak.after;
    out = DecodedChar{U' ', lineBreak.after};
    return true;
}

}  // namespace notepad
