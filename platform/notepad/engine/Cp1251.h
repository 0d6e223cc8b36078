// The Cyrillic ANSI code page, 1251, to Unicode.
#pragma once

#include <cstdint>

namespace notepad {

// 0x98 has no character in this code page and reads as U+FFFD.
char32_t cp1251ToUnicode(std::uint8_t byte);

}  // namespace notepad
