#include "platform/notepad/engine/TextLayout.h"

#include <algorithm>
#include <optional>

#include "platform/notepad/engine/ChapterHeadings.h"
#include "platform/notepad/engine/Letters.h"
#include "platform/notepad/engine/ReflowReader.h"

namespace notepad {

namespace {

// Letters beyond this many are no word the patterns know.
constexpr std::size_t kLongestWord = 64;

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
        breakAt_ = position();
        breakHyphen_ = false;
    }

    // A soft hyphen: a break only where its "-" still fits.
    void markSoftBreak(std::uint64_t offset, int hyphenWidth) {
        if (x_ + hyphenWidth > wrapWidth_) return;
        markBreak(offset);
        breakHyphen_ = true;
    }

    // Ends the line at the last break mark.
    std::uint64_t cutAtBreak() {
        if (breakHyphen_) {
            cutHyphenated(breakAt_);
        } else {
            cutAt(breakAt_);
        }
        return breakOffset_;
    }

    // Where the next character would go: for cutting the line there later.
    struct Position {
        std::size_t runs = 0;
        std::size_t runLength = 0;
        bool inRun = false;
        std::int64_t x = 0;
    };
    Position position() const {
        return Position{runs_.size(), runs_.empty() ? 0 : runs_.back().text.size(), inRun_, x_};
    }

    // Ends the line at p with a "-" drawn there.
    void cutHyphenated(const Position& p) {
        cutAt(p);
        if (p.inRun) {
            runs_.back().text.push_back(u'-');
        } else {
            runs_.push_back(Run{static_cast<int>(p.x), u"-"});
        }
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

    void cutAt(const Position& p) {
        runs_.resize(p.runs);
        if (!runs_.empty()) runs_.back().text.resize(p.runLength);
    }

    bool hasBreak_ = false;
    std::uint64_t breakOffset_ = 0;
    Position breakAt_;
    bool breakHyphen_ = false;
};

// The letters of the word being laid out, each with where it went.
struct WordLetter {
    char32_t c;
    std::uint64_t begin;
    LineBuilder::Position at;
};

// Ends the line inside the word that does not fit, at its last hyphenation
// point whose part and "-" fit; returns where the next line begins.
std::optional<std::uint64_t> hyphenateWord(ReflowReader& reader, const std::vector<WordLetter>& word,
                                           LineBuilder& builder, Hyphenator& hyphenator, int hyphen, int wrapWidth) {
    // The letters that fit are all but the last; the rest of the word is
    // read on, and what is read is not needed after this line.
    const std::size_t placed = word.size() - 1;
    std::u32string letters;
    for (const WordLetter& l : word) letters.push_back(l.c);
    DecodedChar ch{};
    while (letters.size() < kLongestWord && reader.next(ch) && isLetter(ch.codePoint)) letters.push_back(ch.codePoint);
    const std::vector<int> points = hyphenator.breakPoints(letters);
    for (auto it = points.rbegin(); it != points.rend(); ++it) {
        const auto k = static_cast<std::size_t>(*it);
        if (k == 0 || k > placed) continue;
        if (word[k].at.x + hyphen > wrapWidth) continue;
        builder.cutHyphenated(word[k].at);
        return word[k].begin;
    }
    return std::nullopt;
}

}  // namespace

std::u16string shownText(const VisualLine& line) {
    std::u16string text;
    for (const Run& run : line.runs) {
        if (!text.empty() && text.back() != u' ') text.push_back(u' ');
        text += run.text;
    }
    const std::size_t first = text.find_first_not_of(u' ');
    if (first == std::u16string::npos) return {};
    return text.substr(first, text.find_last_not_of(u' ') - first + 1);
}

TextLayout::TextLayout(const Document& document, GlyphWidths& widths, int wrapWidth, int tabWidth, LayoutRules rules)
    : document_(document), widths_(widths), wrapWidth_(std::max(1, wrapWidth)), tabWidth_(std::max(1, tabWidth)),
      rules_(rules) {}

char32_t TextLayout::unitBefore(std::uint64_t at) const {
    const std::uint8_t* bytes = document_.bytes();
    if (!document_.wide()) return bytes[at - 1];
    const std::uint8_t first = bytes[at - 2], second = bytes[at - 1];
    return document_.encoding() == Encoding::Utf16Le ? char32_t{first} | char32_t{second} << 8
                                                     : char32_t{second} | char32_t{first} << 8;
}

std::uint64_t TextLayout::pastFormFeeds(std::uint64_t at) const {
    Decoder decoder(document_, at);
    DecodedChar ch{};
    std::uint64_t past = decoder.offset();
    bool fed = false;
    while (decoder.next(ch)) {
        if (ch.codePoint == U'\f') {
            fed = true;
            past = ch.after;
            continue;
        }
        if (fed && ch.codePoint == U'\n') past = ch.after;
        break;
    }
    return fed ? past : at;
}

bool TextLayout::startsChapter(std::uint64_t at) const {
    const std::uint64_t unit = document_.wide() ? 2 : 1;
    const std::uint64_t first = document_.textBegin();
    // After a line break, and the line before it blank (or the text's start).
    std::uint64_t pos = at;
    if (pos >= first + unit && unitBefore(pos) != U'\f') {
        const char32_t lineBreak = unitBefore(pos);
        if (lineBreak != U'\n' && lineBreak != U'\r') return false;
        pos -= unit;
        if (lineBreak == U'\n' && pos >= first + unit && unitBefore(pos) == U'\r') pos -= unit;
        for (; pos >= first + unit; pos -= unit) {
            const char32_t c = unitBefore(pos);
            if (c == U'\n' || c == U'\r') break;
            if (c != U' ' && c != U'\t' && c != U'\f') return false;
        }
    }
    // The line itself, as far as a heading may go.
    std::u32string text;
    Decoder decoder(document_, at);
    DecodedChar ch{};
    // Spaces around a heading do not count, so a little more than the longest is read.
    const std::size_t most = 2 * kLongestChapterHeading;
    while (text.size() <= most && decoder.next(ch) && ch.codePoint != U'\n' && ch.codePoint != U'\f')
        text.push_back(ch.codePoint);
    return text.size() <= most && readsAsChapterHeading(text);
}

VisualLine TextLayout::lineAt(std::uint64_t begin) const {
    bool newPage = false;
    bool heading = false;
    if (rules_.pageBreaks) {
        const std::uint64_t past = pastFormFeeds(begin);
        heading = startsChapter(past);
        newPage = past != begin || heading;
        begin = past;
    }
    ReflowReader reader(document_, begin, rules_.reflow);
    VisualLine line;
    line.begin = reader.offset();
    line.end = kNoNextLine;
    line.newPage = newPage;
    line.chapterHeading = heading;

    LineBuilder builder(wrapWidth_);
    // The word being laid out, kept only when it may be hyphenated.
    const bool hyphenating = rules_.hyphenator != nullptr;
    std::vector<WordLetter> word;
    std::uint64_t charBegin = reader.offset();
    DecodedChar ch{};
    for (; reader.next(ch); charBegin = ch.after) {
        const char32_t c = ch.codePoint;
        if (c == U'\n') {
            line.end = ch.after;
            break;
        }
        if (c == U'\f' && rules_.pageBreaks) {
            line.end = charBegin;
            break;
        }
        if (hyphenating && !isLetter(c)) word.clear();
        if (c == U'\t') {
            builder.putTab(tabWidth_);
            builder.markBreak(ch.after);
            continue;
        }
        if (c == kSoftHyphen) {
            builder.markSoftBreak(ch.after, widths_.advance(U'-'));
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
            if (hyphenating && isLetter(c) && word.size() < kLongestWord) {
                word.push_back(WordLetter{c, charBegin, builder.position()});
                if (const auto end =
                        hyphenateWord(reader, word, builder, *rules_.hyphenator, widths_.advance(U'-'), wrapWidth_)) {
                    line.end = *end;
                    break;
                }
            }
            line.end = builder.canBreak() ? builder.cutAtBreak() : charBegin;
            break;
        }
        if (hyphenating && isLetter(c) && word.size() < kLongestWord)
            word.push_back(WordLetter{c, charBegin, builder.position()});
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
