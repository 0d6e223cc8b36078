// Telling the Cyrillic 8-bit encodings apart where the charset detector
// cannot: on short texts it often takes Russian for a Latin code page.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace notepad {

// True when the bytes above 0x7F stand in words of their own, as the
// letters of a Cyrillic text do, rather than among Latin letters, as the
// accented letters of a Latin text do.
bool highBytesFormWords(const std::uint8_t* data, std::size_t size);

// Which of CP1251, KOI8-R, CP866 and ISO-8859-5 reads the bytes as the
// most Russian text, clearly: lower-case Russian letters count most, characters a
// Russian text hardly has (box drawing, control codes, letters of other
// alphabets) count against. Near ties go to CP1251, the machine's code page.
std::string likeliestCyrillic(const std::uint8_t* data, std::size_t size);

// Whether iconv's `name` is one of those four encodings.
bool isRussianEncoding(const std::string& name);

}  // namespace notepad
