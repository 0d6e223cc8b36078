/*
 * Paints a push button and turns mouse presses into clicks. The mouse handlers flip the pressed
 * state and report the change to the form; paint reads that state to choose the edge and the
 * caption's position. The button owns its font from construction to destruction.
 */
#include "platform/runtime/CommandButton.h"

#include <utility>

#include "platform/runtime/Caption.h"
#include "platform/runtime/ControlFont.h"
#include "platform/runtime/Form.h"
#include "platform/win32/gdi32.h"
#include "platform/win32/user/Frame.h"

namespace runtime {

CommandButton::CommandButton(Form& form, int left, int top, int width, int height, std::u16string caption,
                             COLORREF backColour)
    : Control(form, left, top, width, height), caption_(std::move(caption)), backColour_(backColour),
      font_(createFont(ControlFont{u"DejaVu Sans", 8, false, 204})) {}

CommandButton::~CommandButton() {
    if (font_ != 0) DeleteObject(font_);
}

void CommandButton::paint(HDC dc, int ox, int oy) {
    RECT box{ox + left_, oy + top_, ox + left_ + width_, oy + top_ + height_};
    win32::fillSolid(dc, box, backColour_);
    win32::drawEdge(dc, box, !pressed_, 2);
    // The fill and edge are already drawn, so shifting the box by one pixel moves only the
    // caption.
    if (pressed_) {
        ++box.left;
        ++box.top;
        ++box.right;
        ++box.bottom;
    }
    drawCaption(dc, font_, caption_, box, true, RGB(0, 0, 0));
}

void CommandButton::mouseDown(int, int) {
    pressed_ = true;
    changed();
}

void CommandButton::mouseUp(int, int, bool inside) {
    pressed_ = false;
    changed();
    // The state is reset before the event, so the handler runs with the button already released.
    if (inside && onClick) form_.raiseEvent(onClick);
}

}  // namespace runtime
