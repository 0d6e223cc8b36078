// A label: its caption in its own font on its back colour.
#pragma once

#include <string>

#include "platform/runtime/Control.h"
#include "platform/runtime/ControlFont.h"
#include "platform/win32/types/GdiTypes.h"

namespace runtime {

class Label : public Control {
public:
    Label(Form& form, int left, int top, int width, int height, std::u16string caption, ControlFont font,
          COLORREF backColour);
    ~Label() override;
    const std::u16string& caption() const { return caption_; }
    void paint(HDC dc, int ox, int oy) override;

private:
    std::u16string caption_;
    HFONT font_ = 0;
    COLORREF backColour_;
};

}  // namespace runtime
