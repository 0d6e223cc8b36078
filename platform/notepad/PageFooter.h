// The page footer Notepad draws with page numbers on: "k / N" centred in a
// small grey font at the page's foot, the chapter at its left, shortened
// with "…" to fit. The text lines keep to the rows above it.
#pragma once

#include <optional>
#include <string>

#include "platform/notepad/NotepadSettings.h"
#include "platform/win32/types/BaseTypes.h"
#include "platform/win32/types/GdiTypes.h"

namespace notepad {

// Where the footer goes in a page of `storedRows` rows.
struct FooterPlace {
    int cellTop = 0;   // the top of the footer line's cell
    int textRows = 0;  // rows above it that the text lines may use
};

// Rows of paper between the text lines' ink and the footer's.
constexpr int kFooterGap = 3;
// The grey the footer is drawn in.
constexpr COLORREF kFooterInk = 0x00505050;

// The footer font's size for text of `pixels`: smaller, 8 at least.
int footerPixels(int pixels);

FooterPlace footerPlace(int storedRows, const LineMetrics& footerLine);

// The text lines' layout of a page: all its stored rows, or those above the
// footer when there is one (`footerLine`: the footer font's line), with the
// footer's place.
struct PageLayout {
    PageGeometry text;
    std::optional<FooterPlace> footer;
};
PageLayout pageLayoutFor(int storedRows, const LineMetrics& line, const std::optional<LineMetrics>& footerLine);

// "k / N", or "k" when N is not known.
std::u16string pageNumberText(std::uint64_t page, std::uint64_t total);

// The chapter as the footer shows it at the left of the page number: whole
// when it fits in `width` pixels, else cut and ended with "…"; empty when
// not even that fits.
std::u16string fittedChapter(HDC dc, const std::u16string& chapter, int width);

// Draws the footer into `page` (the text area's rectangle in `dc`), with the
// footer font selected in `dc`.
void drawFooter(HDC dc, const RECT& page, const FooterPlace& place, const std::u16string& number,
                const std::u16string& chapter);

}  // namespace notepad
