#include "platform/notepad/NotepadSettings.h"

#include <algorithm>

namespace notepad {

PageGeometry geometryFor(int storedRows, const LineMetrics& line) {
    PageGeometry g;
    g.pitch = std::max(line.height, 1);
    const int inkBottom = std::max(line.inkBottom, line.inkTop);
    const int inkRows = inkBottom - line.inkTop + 1;
    // The page's top row is the capture's outline and the row under it stays
    // paper, so that no accent of the first line touches the outline: the
    // ink of n lines takes (n - 1) pitches and one line's ink rows, in the
    // storedRows - 2 rows below them.
    g.linesPerPage = std::max(1, (storedRows - kPaperRowsAbove - inkRows) / g.pitch + 1);
    g.topMargin = std::max(0, storedRows - 1 - inkBottom - (g.linesPerPage - 1) * g.pitch);
    return g;
}

}  // namespace notepad
