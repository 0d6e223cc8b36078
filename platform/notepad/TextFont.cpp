#include "platform/notepad/TextFont.h"

#include <algorithm>

#include "platform/win32/gdi32.h"
#include "platform/win32/kernel/CodePage.h"

namespace notepad {

HFONT makeTextFont(const std::string& family, int pixels) {
    LOGFONTW lf{};
    lf.lfHeight = -pixels;
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = RUSSIAN_CHARSET;
    lf.lfQuality = ANTIALIASED_QUALITY;
    const std::u16string face = win32::utf8ToUtf16(family);
    std::copy_n(face.begin(), std::min<std::size_t>(face.size(), 31), lf.lfFaceName);
    return CreateFontIndirectW(&lf);
}

int tabWidth(HDC dc) {
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    return 8 * std::max<int>(tm.tmAveCharWidth, 1);
}

int GdiWidths::advance(char32_t c) {
    const std::uint32_t block = static_cast<std::uint32_t>(c) >> 8;
    auto it = blocks_.find(block);
    if (it == blocks_.end()) {
        std::array<int, 256> widths{};
        GetCharWidth32W(dc_, block << 8, (block << 8) + 255, widths.data());
        it = blocks_.emplace(block, widths).first;
    }
    return it->second[static_cast<std::size_t>(c) & 0xFF];
}

}  // namespace notepad
