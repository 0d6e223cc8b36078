// What the reflow and hyphenation need to know of a character: whether it
// is a letter, its case, and its script. Only the alphabets the patterns
// cover (Latin and Cyrillic) are told apart; everything else is Other.
#pragma once

namespace notepad {

enum class Script { Other, Latin, Cyrillic };

Script scriptOf(char32_t c);
inline bool isLetter(char32_t c) { return scriptOf(c) != Script::Other; }
bool isLowercase(char32_t c);
char32_t toLowercase(char32_t c);

inline constexpr char32_t kSoftHyphen = 0x00AD;

}  // namespace notepad
