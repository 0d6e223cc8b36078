// Texts that cross the bridge: paths on their way to the library and the
// ...A calls, and the failure texts that end in the library's code.
#pragma once

#include <string>
#include <string_view>

namespace jpeg {

// What both the writers (as an error) and the readers (in a message) say
// when ijlInit refuses the record; the code follows.
inline constexpr std::u16string_view kInitFailed = u"Failed to initialise the IJL library: ";

// The text followed by the code in decimal, with a minus sign when negative.
std::u16string withCode(std::u16string_view text, int code);

// The text in the current machine's ANSI code page.
std::string toAnsi(std::u16string_view text);

}  // namespace jpeg
