/*
 * Draws a caption over a filled background; the label creates its font when constructed and
 * deletes it when destroyed.
 */
#include "platform/runtime/Label.h"

#include <utility>

#include "platform/runtime/Caption.h"
#include "platform/win32/gdi32.h"
#include "platform/win32/user/Frame.h"

namespace runtime {

Label::Label(Form& form, int left, int top, int width, int height, std::u16string caption, ControlFont font,
             COLORREF backColour)
    : Control(form, left, top, width, height), caption_(std::move(caption)), font_(createFont(font)),
      backColour_(backColour) {}

Label::~Label() {
    if (font_ != 0) DeleteObject(font_);
}

void Label::paint(HDC dc, int ox, int oy) {
    // The caller's origin is added to the label's position: ox 3 and left_ 10 give 13.
    const RECT box{ox + left_, oy + top_, ox + left_ + width_, oy + top_ + height_};
    win32::fillSolid(dc, box, backColour_);
    drawCaption(dc, font_, caption_, box, false, RGB(0, 0, 0));
}

}  // namespace runtime
