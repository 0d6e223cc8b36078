// Whether a line of a plain text reads as a chapter heading: a word such as
// "Глава" or "Chapter" with its number (in figures, Roman numerals or
// words), or a word such as "Пролог" or "Introduction" alone; either may be
// followed by a title after a separator ("Глава 1. Начало").
#pragma once

#include <cstddef>
#include <string_view>

namespace notepad {

// A heading is short: a longer line is a sentence that starts so.
inline constexpr std::size_t kLongestChapterHeading = 80;

// The line's characters without its line break; spaces and tabs around it
// do not count.
bool readsAsChapterHeading(std::u32string_view line);

}  // namespace notepad
