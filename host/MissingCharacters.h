// Characters of the document that no installed font has: gathered from the
// machines of a book's runs and told once, when the last run has ended.
#pragma once

#include <ostream>
#include <set>
#include <string>

namespace win32 {
class Machine;
}

namespace host {

class MissingCharacters {
public:
    // Takes what the machine drew as boxes.
    void collect(win32::Machine& machine);
    void add(char32_t c) { chars_.insert(c); }

    // "3 characters no font has were shown as boxes: U+1F600 U+1F601 U+1F602",
    // at most kListed of them by number; empty when there were none.
    std::string report() const;
    // The report as a line of standard error, when there is one.
    void tell(std::ostream& err) const;

    static constexpr std::size_t kListed = 10;

private:
    std::set<char32_t> chars_;
};

}  // namespace host
