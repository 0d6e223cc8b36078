// Where a word may be broken at a line's end, so that the layout can be
// backed by hyphenation patterns or, in tests, by a fixed table.
#pragma once

#include <string_view>
#include <vector>

namespace notepad {

class Hyphenator {
public:
    virtual ~Hyphenator() = default;
    // The places the word (letters only) may break, each as the number of
    // its characters before the break, in increasing order.
    virtual std::vector<int> breakPoints(std::u32string_view word) = 0;
};

}  // namespace notepad
