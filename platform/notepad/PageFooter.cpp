/*
 * Places and draws the page footer. pageLayoutFor fixes the footer from the bottom up and gives
 * the text lines the rows left above it; drawFooter later centres the number and fits the chapter
 * into the space at its left. Widths are measured with the font selected in the DC, so the footer
 * font must be selected first.
 */
#include "platform/notepad/PageFooter.h"

#include <algorithm>
#include <string>

#include "platform/win32/gdi32.h"
#include "platform/win32/kernel/CodePage.h"

namespace notepad {

namespace {

constexpr char16_t kEllipsis = u'\u2026';
// Pixels between the chapter and the page number.
constexpr int kChapterGap = 8;

int textWidth(HDC dc, const std::u16string& s) {
    SIZE size{};
    GetTextExtentPoint32W(dc, s.c_str(), static_cast<int>(s.size()), &size);
    return size.cx;
}

}  // namespace

// Three quarters of the text size, kept within 10 to 16: 14 gives 10, and 32 gives 16.
int footerPixels(int pixels) { return std::clamp(pixels * 3 / 4, 10, 16); }

FooterPlace footerPlace(int storedRows, const LineMetrics& footerLine) {
    FooterPlace p;
    // Its ink ends in the last stored row.
    p.cellTop = storedRows - 1 - std::max(footerLine.inkBottom, footerLine.inkTop);
    // With 342 rows and footer ink in rows 1 to 11 of its cell, cellTop is 330 and the text gets
    // 328 rows: three stay blank before the ink begins in row 331.
    p.textRows = std::max(1, p.cellTop + footerLine.inkTop - kFooterGap);
    return p;
}

PageLayout pageLayoutFor(int storedRows, const LineMetrics& line, const std::optional<LineMetrics>& footerLine) {
    PageLayout l;
    if (footerLine) l.footer = footerPlace(storedRows, *footerLine);
    l.text = geometryFor(l.footer ? l.footer->textRows : storedRows, line);
    return l;
}

std::u16string pageNumberText(std::uint64_t page, std::uint64_t total) {
    std::string s = std::to_string(page);
    if (total > 0) s += " / " + std::to_string(total);
    return win32::utf8ToUtf16(s);
}

// Cuts from the end and drops blanks before the ellipsis, so "War and" can become "War…" but not
// "War …". A width below zero gives an empty string.
std::u16string fittedChapter(HDC dc, const std::u16string& chapter, int width) {
    if (chapter.empty() || textWidth(dc, chapter) <= width) return chapter;
    std::u16string cut = chapter;
    while (!cut.empty()) {
        cut.pop_back();
        while (!cut.empty() && cut.back() == u' ') cut.pop_back();
        if (textWidth(dc, cut + kEllipsis) <= width) return cut + kEllipsis;
    }
    return {};
}

void drawFooter(HDC dc, const RECT& page, const FooterPlace& place, const std::u16string& number,
                const std::u16string& chapter) {
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, kFooterInk);
    const int y = page.top + place.cellTop;
    // Centred on the whole page, whatever the chapter's length; the chapter has to make do with
    // what is left, less the gap.
    const int numberLeft = page.left + (page.right - page.left - textWidth(dc, number)) / 2;
    ExtTextOutW(dc, numberLeft, y, ETO_CLIPPED, &page, number.c_str(), static_cast<UINT>(number.size()), nullptr);
    const int chapterLeft = page.left + kLeftMargin;
    const std::u16string shown = fittedChapter(dc, chapter, numberLeft - kChapterGap - chapterLeft);
    if (!shown.empty())
        ExtTextOutW(dc, chapterLeft, y, ETO_CLIPPED, &page, shown.c_str(), static_cast<UINT>(shown.size()), nullptr);
}

}  // namespace notepad
