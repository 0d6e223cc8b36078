// A command button: drawn raised, sunk while the mouse holds it down, and
// clicked when the press ends over it.
#pragma once

#include <functional>
#include <string>

#include "platform/runtime/Control.h"
#include "platform/win32/types/GdiTypes.h"

namespace runtime {

class CommandButton : public Control {
public:
    CommandButton(Form& form, int left, int top, int width, int height, std::u16string caption, COLORREF backColour);
    ~CommandButton() override;
    const std::u16string& caption() const { return caption_; }
    bool enabled() const { return enabled_; }
    std::function<void()> onClick;

    void paint(HDC dc, int ox, int oy) override;
    void mouseDown(int x, int y) override;
    void mouseUp(int x, int y, bool inside) override;

private:
    std::u16string caption_;
    COLORREF backColour_;
    HFONT font_ = 0;
    bool pressed_ = false;
    bool enabled_ = true;
};

}  // namespace runtime
