#include "platform/notepad/NotepadSettings.h"

#include <algorithm>

namespace notepad {

PageGeometry geometryFor(int fontHeight) {
    // Two spare rows keep the ink off a line's first and last row, where an
    // outline drawn around the text area would cover it.
    const int needed = std::max(fontHeight + 2, 1);
    PageGeometry g;
    g.pitch = kStoredRows;
    for (int p = needed; p <= kStoredRows; ++p) {
        if (kStoredRows % p == 0) {
            g.pitch = p;
            break;
        }
    }
    g.linesPerPage = kStoredRows / g.pitch;
    g.topPadding = std::max(1, (g.pitch - fontHeight) / 2);
    return g;
}

}  // namespace notepad
