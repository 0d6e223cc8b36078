// The start of a source line as reflow sees it, told character by
// character: how deep it is indented, and, for a list item ("- ", "* ",
// "+ ", "1. ", "2) ", "a) "), the column its text starts at, where the item's
// next lines go on; and whether it is a row of a table drawn with | and +.
#pragma once

namespace notepad {

class LineShape {
public:
    void add(char32_t c) {
        const bool blank = c == U' ' || c == U'\t';
        ++count_;
        addToTag(c, blank);
        switch (state_) {
        case State::Indent:
            if (!blank) tableRow_ = c == U'|' || c == U'+';
            if (blank) {
                ++indent_;
            } else if (c == U'-' || c == U'*' || c == U'+') {
                state_ = State::AfterMark;
            } else if (c >= U'0' && c <= U'9') {
                state_ = State::Number;
            } else if ((c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z')) {
                state_ = State::Letter;
            } else {
                state_ = State::Done;
            }
            break;
        case State::Number:
            if (c == U'.' || c == U')') {
                state_ = State::AfterMark;
            } else if (c < U'0' || c > U'9' || count_ - indent_ > 9) {
                state_ = State::Done;
            }
            break;
        case State::Letter:
            state_ = c == U')' ? State::AfterMark : State::Done;
            break;
        case State::AfterMark:
            state_ = blank ? State::Gap : State::Done;
            break;
        case State::Gap:
            if (!blank) {
                hang_ = count_ - 1;
                state_ = State::Done;
            }
            break;
        case State::Done:
            break;
        }
    }

    // Spaces and tabs before the first other character.
    int indent() const { return indent_; }
    // The column a list item's text starts at, or that of the text after a
    // first word and two blanks or more (a manual page's option with its
    // description on the same line); -1 for a line that is neither.
    int hang() const { return hang_ >= 0 ? hang_ : tagHang_; }
    // Whether the line starts a list item, its mark and a blank read, or
    // an option: a first word that starts with "-", then two blanks or more.
    bool item() const { return state_ == State::Gap || hang_ >= 0 || (tagHang_ >= 0 && dashTag_); }
    // Whether the line is a table's row or rule: it starts with | or +.
    bool tableRow() const { return tableRow_; }
    // Whether a list mark or an option has been started and not yet told
    // apart.
    bool inMark() const {
        return state_ == State::Number || state_ == State::Letter || state_ == State::AfterMark ||
               (dashTag_ && (tag_ == Tag::Word || tag_ == Tag::Gap));
    }

private:
    void addToTag(char32_t c, bool blank) {
        switch (tag_) {
        case Tag::Before:
            if (!blank) {
                tag_ = Tag::Word;
                dashTag_ = c == U'-';
            }
            break;
        case Tag::Word:
            if (blank) {
                tag_ = Tag::Gap;
                tagGap_ = 1;
            }
            break;
        case Tag::Gap:
            if (blank) {
                ++tagGap_;
            } else {
                if (tagGap_ >= 2) tagHang_ = count_ - 1;
                tag_ = Tag::Done;
            }
            break;
        case Tag::Done:
            break;
        }
    }

    enum class Tag { Before, Word, Gap, Done };
    Tag tag_ = Tag::Before;
    int tagGap_ = 0;
    int tagHang_ = -1;
    bool dashTag_ = false;
    enum class State { Indent, Number, Letter, AfterMark, Gap, Done };
    State state_ = State::Indent;
    int count_ = 0;
    int indent_ = 0;
    int hang_ = -1;
    bool tableRow_ = false;
};

}  // namespace notepad
