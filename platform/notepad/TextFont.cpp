/*
 * Makes the font text is drawn in and takes from it the measurements that layout needs. Tab width
 * comes from the font's metrics, while the reach of its ink is found by drawing a sample line into
 * a bitmap and scanning the pixels. Character widths are fetched in blocks of 256 on first use,
 * from whatever font is selected into the device context then, so that font must stay selected
 * while widths are looked up.
 */
#include "platform/notepad/TextFont.h"

#include <algorithm>
#include <iterator>

#include "platform/win32/gdi32.h"
#include "platform/win32/kernel/CodePage.h"
#include "platform/win32/user32.h"

namespace notepad {

HFONT makeTextFont(const std::string& family, int pixels) {
    LOGFONTW lf{};
    // A negative height asks GDI for the character height, without internal leading; a positive
    // one would mean the whole cell.
    lf.lfHeight = -pixels;
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = RUSSIAN_CHARSET;
    lf.lfQuality = ANTIALIASED_QUALITY;
    const std::u16string face = win32::utf8ToUtf16(family);
    // The face name field holds 32 units; copying at most 31 into the zeroed structure keeps its
    // terminator.
    std::copy_n(face.begin(), std::min<std::size_t>(face.size(), 31), lf.lfFaceName);
    return CreateFontIndirectW(&lf);
}

int tabWidth(HDC dc) {
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    return 8 * std::max<int>(tm.tmAveCharWidth, 1);
}

LineMetrics lineMetrics(HFONT font) {
    // Accented capitals of Cyrillic and Latin, letters that reach low, and
    // the brackets and strokes that reach furthest either way.
    static constexpr char16_t kSample[] = u"ЙЁÉÅÂÊÎÔŸĞŠŽÇ gjpqyрудЦЩД ()[]{}|_";
    constexpr int kLength = static_cast<int>(std::size(kSample)) - 1;
    const HDC screen = GetDC(0);
    const HDC mem = CreateCompatibleDC(screen);
    const HGDIOBJ oldFont = SelectObject(mem, font);
    TEXTMETRICW tm{};
    GetTextMetricsW(mem, &tm);
    LineMetrics m;
    m.height = std::max<int>(tm.tmHeight, 1);
    SIZE extent{};
    GetTextExtentPoint32W(mem, kSample, kLength, &extent);
    // Room of one cell above and below the line drawn in the middle.
    const int width = std::max<int>(extent.cx, 1) + 2 * m.height;
    const int height = 3 * m.height;
    const HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    ReleaseDC(0, screen);
    const HGDIOBJ oldBitmap = SelectObject(mem, bitmap);
    const RECT all{0, 0, width, height};
    const HBRUSH paper = CreateSolidBrush(RGB(255, 255, 255));
    FillRect(mem, &all, paper);
    DeleteObject(paper);
    SetBkMode(mem, TRANSPARENT);
    SetTextColor(mem, RGB(0, 0, 0));
    TextOutW(mem, m.height, m.height, kSample, kLength);
    // Starting values no row can have: bottom still -1 after the scan means nothing was drawn.
    int top = height, bottom = -1;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (GetPixel(mem, x, y) != RGB(255, 255, 255)) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    // Both old objects go back first, since GDI does not delete a bitmap still selected into a
    // device context.
    SelectObject(mem, oldFont);
    SelectObject(mem, oldBitmap);
    DeleteObject(bitmap);
    DeleteDC(mem);
    // Rows are counted from the cell's top, drawn at y = height: with a height of 20, first ink at
    // row 18 gives -2. Without ink, the cell itself is the answer.
    m.inkTop = bottom >= 0 ? top - m.height : 0;
    m.inkBottom = bottom >= 0 ? bottom - m.height : m.height - 1;
    return m;
}

// The high bits pick the block and the low byte the entry: U+0416 is entry 0x16 of block 4.
int GdiWidths::advance(char32_t c) {
    const std::uint32_t number = static_cast<std::uint32_t>(c) >> 8;
    const std::array<int, 256>* widths = number < planeZero_.size() ? planeZero_[number] : nullptr;
    if (widths == nullptr) widths = &block(number);
    return (*widths)[static_cast<std::size_t>(c) & 0xFF];
}

const std::array<int, 256>& GdiWidths::block(std::uint32_t number) {
    auto it = blocks_.find(number);
    if (it == blocks_.end()) {
        std::array<int, 256> widths{};
        GetCharWidth32W(dc_, number << 8, (number << 8) + 255, widths.data());
        // A map's elements stay where they are as it grows.
        it = blocks_.emplace(number, widths).first;
    }
    if (number < planeZero_.size()) planeZero_[number] = &it->second;
    return it->second;
}

}  // namespace notepad
