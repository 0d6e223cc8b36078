// How the Notepad stand-in shows text: its font, as the Format menu sets it,
// and how it lays out lines.
#pragma once

#include <cstdint>
#include <string>

namespace notepad {

// A footer on every page, below the text lines: "k / N", and at its left the
// chapter the page is in when page breaks found one.
struct PageNumbers {
    bool shown = false;
    std::uint64_t first = 1;  // k of the document's first page (a volume's is on from the volumes before)
    std::uint64_t total = 0;  // N, the book's pages; 0: not known, "k" alone is shown
    std::u16string chapter;   // the heading in force at the document's start
};

struct Settings {
    std::string font = "DejaVu Sans";  // the family name
    std::u16string fontFile;           // a font file on the machine that holds that family, or empty
    int pixelSize = 14;                // em size in pixels, 8 to 32
    std::string encoding;              // the documents' encoding as iconv names it; empty: told from the text
    bool reflow = false;               // join a hard-wrapped text's lines into paragraphs
    bool hyphenate = false;            // break words at a line's end by hyphenation patterns
    bool pageBreaks = false;           // a chapter heading, and the text after a form feed, start a new page
    PageNumbers pageNumbers;
    std::string hyphenationFolder = "/usr/share/hyphen";  // where the pattern files are
};

// What a line of the chosen font takes on screen: its cell (the font's
// height, which is also the line pitch) and the rows its ink reaches, from
// the cell's top row: a negative top is above the cell (accents on
// capitals), a bottom past height - 1 below it.
struct LineMetrics {
    int height = 1;
    int inkTop = 0;
    int inkBottom = 0;
};

// The text area's layout for the rows a capture stores: whole lines at the
// font's own pitch, as many as fit below the page's top two rows (the
// capture's outline and a row of paper under it) with the last line's ink
// ending in the last row; the rows left over lie above the first line.
struct PageGeometry {
    int pitch = 1;         // pixels from one line to the next
    int linesPerPage = 1;  // lines fully shown
    int topMargin = 0;     // rows above the first line's cell
};

// Rows at the page's top that no ink of the first line reaches: the
// capture's outline and the row under it.
constexpr int kPaperRowsAbove = 2;

PageGeometry geometryFor(int storedRows, const LineMetrics& line);

constexpr int kLeftMargin = 4;
constexpr int kRightMargin = 4;

}  // namespace notepad
