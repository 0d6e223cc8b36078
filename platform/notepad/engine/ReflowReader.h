// A document's characters as the layout reads them with reflow on: the line
// breaks inside a paragraph come out as one space, or as nothing after a
// hyphen that goes on with a small letter (and after a soft hyphen); the
// others stay. Without rules it is the plain decoder.
//
// A paragraph ends at a blank line, after a line shorter than the rules'
// shortBelow, and before a line that does not start with just the text's
// margin (rules.margin spaces or tabs, most often none): one indented
// deeper, or less. A list item's next line goes on it at the column its
// text starts at, and in a text of indented blocks, a line with the same
// indent as the long line before it goes on its paragraph too. The margin itself is not shown: a line that goes on a
// paragraph loses it with its line break, and one that starts a paragraph
// shows only what it is indented beyond the margin.
//
// It may start anywhere a visual line starts: what it needs of the source
// line before its start (that line's length so far, its last characters) it
// reads back from the file, at most a few hundred characters; what it needs
// of the next line (its margin and the character after it) it reads ahead,
// at most kReflowDeepestBlock + 1 characters and a list item's mark.
#pragma once

#include <array>
#include <cstdint>

#include "platform/notepad/engine/Decoder.h"
#include "platform/notepad/engine/LineShape.h"
#include "platform/notepad/engine/Reflow.h"

namespace notepad {

class ReflowReader {
public:
    // rules: nullptr for the text as it is.
    ReflowReader(const Document& document, std::uint64_t offset, const ReflowRules* rules);

    // Where the next character begins as the layout counts it: a margin
    // that is not shown belongs to the character after it.
    std::uint64_t offset() const { return nextBegin_; }

    // The next character; `after` is where the text after it begins. A
    // joining space stands for the line break and the next line's margin,
    // and ends past them.
    bool next(DecodedChar& out);

private:
    bool lookBack(const Document& document, std::uint64_t offset);
    void account(char32_t c);
    bool lineIsLong() const;
    struct GoesOnAt {
        int margin, hang, block;  // -1: not at that one
    };
    GoesOnAt goesOnAt(std::uint64_t lineEnd) const;
    bool joinsTight(char32_t following) const;
    bool pull(DecodedChar& out);
    void putBack(const DecodedChar* chars, int count);
    int readLineStart(DecodedChar* into, int most, bool& blankOnly);
    int readListMark(DecodedChar* into, int n);

    Decoder decoder_;
    const ReflowRules* rules_;
    std::uint64_t rangeBegin_ = 0;
    std::uint64_t window_ = 0;  // how far back, in bytes, the start of a line is looked for
    std::uint64_t nextBegin_ = 0;
    // Characters read ahead past a line break, to be read next. A line
    // break is only ever the last of them.
    static constexpr int kAhead = kReflowDeepestBlock + 12;  // an indent, then "123456789. "
    std::array<DecodedChar, kAhead> ahead_{};
    int aheadFirst_ = 0, aheadEnd_ = 0;
    // The source line so far.
    int count_ = 0;
    int ink_ = 0;  // characters up to the last that is not a space or tab
    LineShape shape_;
    bool indentKnown_ = true;
    std::uint64_t lineStart_ = 0;  // in the file
    char32_t last_ = 0, beforeLast_ = 0;
};

}  // namespace notepad
