#include "platform/notepad/NotepadSettings.h"

#include <algorithm>

namespace notepad {

PageGeometry geometryFor(int storedRows, const LineMetrics& line) {
    PageGeometry g;
    g.pitch = std::max(line.height, 1);
    // The first line's accents stop one row short of the page's edge, where
    // the capture's outline runs.
    const int above = std::max(line.rise, 0) + 1;
    const int below = std::max(line.drop, 0);
    g.linesPerPage = std::max(1, (storedRows - above - below) / g.pitch);
    g.topMargin = std::max(0, storedRows - below - g.linesPerPage * g.pitch);
    return g;
}

}  // namespace notepad
