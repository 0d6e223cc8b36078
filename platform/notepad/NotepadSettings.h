// How the Notepad stand-in shows text: its font, as the Format menu sets it,
// and how it lays out lines.
#pragma once

#include <string>

namespace notepad {

struct Settings {
    std::string font = "DejaVu Sans";  // the family name
    std::u16string fontFile;           // a font file on the machine that holds that family, or empty
    int pixelSize = 14;                // em size in pixels, 8 to 32
    bool reflow = false;               // join a hard-wrapped text's lines into paragraphs
    bool hyphenate = false;            // break words at a line's end by hyphenation patterns
    std::string hyphenationFolder = "/usr/share/hyphen";  // where the pattern files are
};

// The page geometry the text area follows for a font: lines keep a pitch
// that divides the 240 stored rows, so every page holds whole lines.
struct PageGeometry {
    int pitch = 0;          // pixels from one line to the next
    int linesPerPage = 0;   // lines fully shown
    int topPadding = 0;     // rows above a line's ascent
};

PageGeometry geometryFor(int fontHeight);

constexpr int kStoredRows = 240;
constexpr int kStoredColumns = 319;
constexpr int kLeftMargin = 4;
constexpr int kRightMargin = 4;

}  // namespace notepad
