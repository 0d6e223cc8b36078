/*
 * Turns a font description into a GDI font, rounding its height to the nearest pixel: 8 points
 * give (768 + 36) / 72 = 11.
 */
#include "platform/runtime/ControlFont.h"

#include <algorithm>

#include "platform/win32/gdi32.h"

namespace runtime {

HFONT createFont(const ControlFont& font) {
    LOGFONTW lf{};
    // Points at 96 dots per inch.
    lf.lfHeight = -((font.points * 96 + 36) / 72);
    lf.lfWeight = font.bold ? FW_BOLD : FW_NORMAL;
    lf.lfCharSet = static_cast<BYTE>(font.charset);
    lf.lfQuality = ANTIALIASED_QUALITY;
    // The zeroed structure leaves the 32nd character as the terminator.
    const std::size_t n = std::min<std::size_t>(font.face.size(), 31);
    std::copy_n(font.face.begin(), n, lf.lfFaceName);
    return CreateFontIndirectW(&lf);
}

}  // namespace runtime
