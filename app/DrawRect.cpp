#include "app/Form1.h"
#include "platform/runtime/Conversions.h"
#include "platform/runtime/Shell.h"
#include "platform/win32/gdi32.h"
#include "platform/win32/user32.h"

namespace app {

void Form1::DrawRect(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2) {
    constexpr COLORREF kRed = 0x000000FF;
    const HDC screen = GetDC(0);
    // 16-bit loop counters: the end value is read once, and the step after
    // the last pixel must fit as well (past 32767 it is an overflow).
    for (std::int16_t x = x1; x <= x2; x = runtime::checkedInt16(x + 1)) {
        SetPixel(screen, x, y1, kRed);
        SetPixel(screen, x, y2, kRed);
    }
    for (std::int16_t y = y1; y <= y2; y = runtime::checkedInt16(y + 1)) {
        SetPixel(screen, x1, y, kRed);
        SetPixel(screen, x2, y, kRed);
    }
    ReleaseDC(0, screen);
    runtime::DoEvents();
}

}  // namespace app
