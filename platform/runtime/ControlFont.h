// The font a control's caption is drawn in, as a form describes it.
#pragma once

#include <string>

#include "platform/win32/types/BaseTypes.h"

namespace runtime {

struct ControlFont {
    std::u16string face;
    int points = 8;
    bool bold = false;
    int charset = 0;
};

// A GDI font of that face, size, weight and character set, at the
// screen's 96 dots per inch; the caller deletes it.
HFONT createFont(const ControlFont& font);

}  // namespace runtime
