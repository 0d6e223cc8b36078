// A control's caption: one line of text in the control's font, at the
// box's top-left corner or centred in it.
#pragma once

#include <string>

#include "platform/win32/types/GdiTypes.h"

namespace runtime {

void drawCaption(HDC dc, HFONT font, const std::u16string& text, const RECT& box, bool centred, COLORREF colour);

}  // namespace runtime
