/*
 * Gathers code points from several machines into one ordered set, so a character drawn in more
 * than one run counts once, and words them as a single line.
 */
#include "host/MissingCharacters.h"

#include <cstdio>

#include "platform/win32/Machine.h"
#include "platform/win32/gdi/GdiObjects.h"

namespace host {

void MissingCharacters::collect(win32::Machine& machine) {
    const auto& drawn = machine.stock().missingCharacters;
    chars_.insert(drawn.begin(), drawn.end());
}

std::string MissingCharacters::report() const {
    if (chars_.empty()) return {};
    std::string text = std::to_string(chars_.size()) + (chars_.size() == 1 ? " character" : " characters") +
                       " no font has " + (chars_.size() == 1 ? "was" : "were") + " shown as boxes:";
    std::size_t listed = 0;
    for (const char32_t c : chars_) {
        // The count is tested before it grows: ten characters are all listed, while with eleven
        // the last gives way to the dots.
        if (listed++ == kListed) {
            text += " ...";
            break;
        }
        char code[16];
        std::snprintf(code, sizeof code, " U+%04X", static_cast<unsigned>(c));
        text += code;
    }
    return text;
}

void MissingCharacters::tell(std::ostream& err) const {
    if (const std::string text = report(); !text.empty()) err << "folivex: " << text << "\n";
}

}  // namespace host
