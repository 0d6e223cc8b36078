/*
 * Draws a caption over whatever the box already shows, leaving the background untouched, and puts
 * the DC's former font back.
 */
#include "platform/runtime/Caption.h"

#include "platform/win32/gdi32.h"

namespace runtime {

void drawCaption(HDC dc, HFONT font, const std::u16string& text, const RECT& box, bool centred, COLORREF colour) {
    const HGDIOBJ old = font != 0 ? SelectObject(dc, font) : 0;
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, colour);
    SIZE size{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    int x = box.left;
    int y = box.top;
    // Text 40 wide in a box 100 wide starts 30 in; text wider than the box sticks out on both
    // sides.
    if (centred) {
        x = box.left + (box.right - box.left - size.cx) / 2;
        y = box.top + (box.bottom - box.top - size.cy) / 2;
    }
    TextOutW(dc, x, y, text.c_str(), static_cast<int>(text.size()));
    if (old != 0) SelectObject(dc, old);
}

}  // namespace runtime
