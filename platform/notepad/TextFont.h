// The font Notepad shows text in, and what its layout measures with it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>

#include "platform/notepad/NotepadSettings.h"
#include "platform/notepad/engine/GlyphWidths.h"
#include "platform/win32/types/BaseTypes.h"

namespace notepad {

HFONT makeTextFont(const std::string& family, int pixels);
// Tab stops every eight average characters, as an edit control sets them.
int tabWidth(HDC dc);
// The font's cell, and how far the ink of its tallest accented capitals and
// deepest descenders reaches past it, as drawn.
LineMetrics lineMetrics(HFONT font);

// Character widths through GDI, fetched 256 at a time and kept.
class GdiWidths : public GlyphWidths {
public:
    explicit GdiWidths(HDC dc) : dc_(dc) {}
    int advance(char32_t c) override;

private:
    const std::array<int, 256>& block(std::uint32_t block);

    HDC dc_;
    std::unordered_map<std::uint32_t, std::array<int, 256>> blocks_;
    // The blocks of the Basic Multilingual Plane found so far, by number:
    // every character of a page is a width looked up, and most lie there.
    std::array<const std::array<int, 256>*, 256> planeZero_{};
};

}  // namespace notepad
