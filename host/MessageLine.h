// A message box as one line of standard output: "[caption] text".
#pragma once

#include <string>
#include <string_view>

namespace host {

// Line breaks in the text become single blanks.
std::string messageLine(std::u16string_view caption, std::u16string_view text);

}  // namespace host
