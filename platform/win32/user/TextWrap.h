// Breaking text into lines that fit a width, measured in a DC's font.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/win32/types/BaseTypes.h"

namespace win32 {

// The width of the text in the DC's selected font.
int textExtent(HDC dc, std::u16string_view text);

// Greedy wrap at blanks, each line break of the text kept; a word wider than
// the line is cut where it no longer fits.
std::vector<std::u16string> wrapText(HDC dc, std::u16string_view text, int maxWidth);

}  // namespace win32
