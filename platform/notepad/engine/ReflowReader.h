// A document's characters as the layout reads them with reflow on: the line
// breaks inside a paragraph come out as one space, or as nothing after a
// hyphen that goes on with a small letter (and after a soft hyphen); the
// others stay. Without rules it is the plain decoder.
//
// A paragraph ends at a blank line, before a line that starts with a space
// or a tab, and after a line shorter than the rules' shortBelow.
//
// It may start anywhere a visual line starts: what it needs of the source
// line before its start (that line's length so far, its last characters) it
// reads back from the file, at most a few hundred characters.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/notepad/engine/Decoder.h"
#include "platform/notepad/engine/Reflow.h"

namespace notepad {

class ReflowReader {
public:
    // rules: nullptr for the text as it is.
    ReflowReader(const Document& document, std::uint64_t offset, const ReflowRules* rules);

    std::uint64_t offset() const { return pending_ ? pendingFrom_ : decoder_.offset(); }

    // The next character; `after` is where the text after it begins. A
    // joining space stands for the line break and ends past it.
    bool next(DecodedChar& out);

private:
    void lookBack(const Document& document, std::uint64_t offset);
    void account(char32_t c);
    bool joins(char32_t following) const;
    bool joinsTight(char32_t following) const;

    Decoder decoder_;
    const ReflowRules* rules_;
    std::optional<DecodedChar> pending_;  // read ahead past a line break
    std::uint64_t pendingFrom_ = 0;
    // The source line so far.
    int count_ = 0;
    int ink_ = 0;  // characters up to the last that is not a space or tab
    char32_t last_ = 0, beforeLast_ = 0;
};

}  // namespace notepad
