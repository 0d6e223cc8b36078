/*
 * Draws a window's border, caption bar, icon, title and close box onto a device context with solid
 * rectangles, single pixels and one line of text. paintFrame works from back to front, since each
 * part covers what lies under it, and ends by returning frameClientRect's result, so the caller
 * knows where its own drawing starts. The close box is drawn where frameCloseBox puts it, and the
 * message box tests its clicks against the same function, so picture and hit area agree. Nothing
 * is kept between calls.
 */
#include "platform/win32/user/Frame.h"

#include "platform/win32/gdi32.h"

namespace win32 {

void fillSolid(HDC dc, const RECT& r, COLORREF colour) {
    // The DC's own brush: no brush made and deleted for every edge drawn.
    const COLORREF previous = SetDCBrushColor(dc, colour);
    FillRect(dc, &r, GetStockObject(DC_BRUSH));
    SetDCBrushColor(dc, previous);
}

namespace {

// The far corner is exclusive, as in FillRect, so a line one pixel thick needs x1 = x0 + 1 or y1 =
// y0 + 1.
void line(HDC dc, int x0, int y0, int x1, int y1, COLORREF c) { fillSolid(dc, RECT{x0, y0, x1, y1}, c); }

// The bottom and right lines come last, so the top-right and bottom-left corner pixels take the
// bottomRight colour.
void edgePair(HDC dc, const RECT& r, COLORREF topLeft, COLORREF bottomRight) {
    line(dc, r.left, r.top, r.right, r.top + 1, topLeft);
    line(dc, r.left, r.top, r.left + 1, r.bottom, topLeft);
    line(dc, r.left, r.bottom - 1, r.right, r.bottom, bottomRight);
    line(dc, r.right - 1, r.top, r.right, r.bottom, bottomRight);
}

}  // namespace

void drawEdge(HDC dc, const RECT& r, bool raised, int depth) {
    if (raised) {
        edgePair(dc, r, kHighlightColour, kDarkShadowColour);
        if (depth > 1) edgePair(dc, RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}, kFaceColour, kShadowColour);
    } else {
        edgePair(dc, r, kShadowColour, kHighlightColour);
        if (depth > 1)
            edgePair(dc, RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}, kDarkShadowColour, kFaceColour);
    }
}

// With border 3 and caption 18, a 200 × 100 window gives {3, 21, 197, 97}. Nothing is clamped: a
// window smaller than its frame yields an inverted rectangle.
RECT frameClientRect(int width, int height, const FrameStyle& style) {
    return RECT{style.border, style.border + style.captionHeight, width - style.border, height - style.border};
}

// For width 200, border 3 and caption 18 the result is {179, 5, 195, 19}: 16 wide and 14 high.
RECT frameCloseBox(int width, const FrameStyle& style) {
    const int size = style.captionHeight - 4;
    const int right = width - style.border - 2;
    const int top = style.border + 2;
    return RECT{right - size - 2, top, right, top + size};
}

RECT paintFrame(HDC dc, int width, int height, const std::u16string& title, const FrameStyle& style) {
    fillSolid(dc, RECT{0, 0, width, height}, kFaceColour);
    drawEdge(dc, RECT{0, 0, width, height}, true, 2);
    // The bar ends one pixel short of captionHeight, which leaves a face-coloured row between it
    // and the client area.
    const RECT caption{style.border, style.border, width - style.border, style.border + style.captionHeight - 1};
    fillSolid(dc, caption, style.active ? kActiveCaptionColour : kInactiveCaptionColour);

    int textLeft = caption.left + 3;
    if (style.icon != 0) {
        // A 16 × 16 view of the icon: every other pixel of the 32 × 32 picture.
        const HDC mem = CreateCompatibleDC(dc);
        const HGDIOBJ old = SelectObject(mem, style.icon);
        const int top = caption.top + (caption.bottom - caption.top - 16) / 2;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                const COLORREF c = GetPixel(mem, x * 2, y * 2);
                // Magenta marks the transparent pixels. CLR_INVALID comes back for points outside
                // the bitmap, so a smaller picture simply leaves the bar showing there.
                if (c != CLR_INVALID && c != RGB(255, 0, 255)) SetPixel(dc, caption.left + 2 + x, top + y, c);
            }
        SelectObject(mem, old);
        DeleteDC(mem);
        textLeft += 18;
    }

    LOGFONTW lf{};
    lf.lfHeight = -12;
    lf.lfWeight = FW_BOLD;
    const char16_t face[] = u"DejaVu Sans";
    // The array's size includes the terminating zero, so the name is copied with its end.
    for (std::size_t i = 0; i < sizeof face / sizeof face[0]; ++i) lf.lfFaceName[i] = face[i];
    const HFONT font = CreateFontIndirectW(&lf);
    const HGDIOBJ oldFont = font != 0 ? SelectObject(dc, font) : 0;
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(255, 255, 255));
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    TextOutW(dc, textLeft, caption.top + (caption.bottom - caption.top - tm.tmHeight) / 2, title.c_str(),
             static_cast<int>(title.size()));

    if (style.closeBox) {
        const RECT box = frameCloseBox(width, style);
        fillSolid(dc, box, kFaceColour);
        drawEdge(dc, box, true, 2);
        // A small cross.
        const int cx = (box.left + box.right) / 2;
        const int cy = (box.top + box.bottom) / 2;
        for (int i = -3; i <= 3; ++i) {
            SetPixel(dc, cx + i, cy + i, RGB(0, 0, 0));
            SetPixel(dc, cx + i + 1, cy + i, RGB(0, 0, 0));
            SetPixel(dc, cx - i, cy + i, RGB(0, 0, 0));
            SetPixel(dc, cx - i + 1, cy + i, RGB(0, 0, 0));
        }
    }
    // The font has to leave the DC before it is deleted.
    if (oldFont != 0) SelectObject(dc, oldFont);
    if (font != 0) DeleteObject(font);
    return frameClientRect(width, height, style);
}

}  // namespace win32
