// The description of a 24-bit bottom-up bitmap, as the runtime's pictures,
// its canvas and the bitmap files it writes all hold their pixels.
#pragma once

#include "platform/win32/gdi32.h"

namespace runtime {

inline BITMAPINFO bitmapInfo24(int width, int height) {
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = width;
    bi.bmiHeader.biHeight = height;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 24;
    bi.bmiHeader.biCompression = BI_RGB;
    return bi;
}

}  // namespace runtime
