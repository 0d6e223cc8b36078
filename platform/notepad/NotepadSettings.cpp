#include "platform/notepad/NotepadSettings.h"

#include <algorithm>

namespace notepad {

PageGeometry geometryFor(int storedRows, const LineMetrics& line) {
    PageGeometry g;
    g.pitch = std::max(line.height, 1);
    const int inkBottom = std::max(line.inkBottom, line.inkTop);
    const int inkRows = inkBottom - line.inkTop + 1;
    // The first line's accents stop one row short of the page's edge, where
    // the capture's outline runs: the ink of n lines takes (n - 1) pitches
    // and one line's ink rows, in storedRows - 1.
    g.linesPerPage = std::max(1, (storedRows - 1 - inkRows) / g.pitch + 1);
    g.topMargin = std::max(0, storedRows - 1 - inkBottom - (g.linesPerPage - 1) * g.pitch);
    return g;
}

}  // namespace notepad
