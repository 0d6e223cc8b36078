/*
 * Folds ASCII letters, leaving UTF-8 bytes alone, and searches blank-separated lists for a word.
 */
#include "host/books/Markup.h"

namespace host::books {

std::string lowerAscii(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// Words match whole and by exact case: the list "footnotes" does not hold "footnote".
bool hasWord(std::string_view list, std::string_view word) {
    std::size_t at = 0;
    while (at < list.size()) {
        const std::size_t end = std::min(list.find_first_of(" \t\n\r", at), list.size());
        if (list.substr(at, end - at) == word) return true;
        at = end + 1;
    }
    return false;
}

}  // namespace host::books
