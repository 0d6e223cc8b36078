// The frame the system draws around a top-level window: border, caption
// with its title and close box. Programs call it from their paint.
#pragma once

#include <string>

#include "platform/win32/types/GdiTypes.h"

namespace win32 {

struct FrameStyle {
    int border = 3;  // 3 for a fixed single border, 4 for a sizable one
    int captionHeight = 18;
    bool active = true;
    bool closeBox = true;
    bool minMaxBoxes = false;
    HBITMAP icon = 0;  // drawn at 16 × 16 at the caption's left, when set
};

constexpr COLORREF kFaceColour = RGB(192, 192, 192);
constexpr COLORREF kShadowColour = RGB(128, 128, 128);
constexpr COLORREF kDarkShadowColour = RGB(0, 0, 0);
constexpr COLORREF kHighlightColour = RGB(255, 255, 255);
constexpr COLORREF kActiveCaptionColour = RGB(0, 0, 128);
constexpr COLORREF kInactiveCaptionColour = RGB(128, 128, 128);

// Draws the frame into dc (window coordinates) and returns the client rectangle.
RECT paintFrame(HDC dc, int width, int height, const std::u16string& title, const FrameStyle& style);
// Client rectangle of a window of that size and style, without drawing.
RECT frameClientRect(int width, int height, const FrameStyle& style);
// The close box, in window coordinates.
RECT frameCloseBox(int width, const FrameStyle& style);

// 3D edges: raised (a button) or sunken (a well), `depth` pixels deep (1 or 2).
void drawEdge(HDC dc, const RECT& r, bool raised, int depth);
void fillSolid(HDC dc, const RECT& r, COLORREF colour);

}  // namespace win32
