#include "platform/notepad/Pagination.h"

#include <algorithm>

#include "platform/notepad/NotepadWindow.h"
#include "platform/notepad/TextFont.h"
#include "platform/notepad/TextRules.h"
#include "platform/notepad/engine/TextLayout.h"
#include "platform/win32/gdi32.h"

namespace notepad {

Pagination paginate(const Document& document, const Settings& settings, const PageSize& page, std::uint64_t perVolume,
                    std::uint64_t limit, bool countAll) {
    const HDC dc = CreateCompatibleDC(0);
    const HFONT font = makeTextFont(settings.font, settings.pixelSize);
    const HGDIOBJ old = SelectObject(dc, font);
    const int height = placedHeight(page);
    const PageGeometry g = geometryFor(NotepadProgram::storedRows(height), lineMetrics(font));
    const RECT area = NotepadProgram::textArea(placedWidth(page), height);
    const int wrap = std::max<int>((area.right - area.left) - kLeftMargin - kRightMargin, 1);
    const auto perPage = static_cast<std::uint64_t>(g.linesPerPage);

    GdiWidths widths(dc);
    const TextRules rules(document, settings);
    const TextLayout layout(document, widths, wrap, tabWidth(dc), rules.layoutRules());
    Pagination p;
    p.starts.push_back(layout.textBegin());
    std::uint64_t lines = 0;
    const std::uint64_t linesPerVolume = perVolume * perPage;
    std::uint64_t at = layout.textBegin();
    p.counted = true;
    while (!layout.atEnd(at)) {
        const VisualLine line = layout.lineAt(at);
        // Shown below the text's last line, never on a page of its own.
        if (lines > 0 && layout.isTrailingEmptyLine(line)) break;
        if (lines > 0 && lines % linesPerVolume == 0) p.starts.push_back(at);
        if (!countAll && lines >= limit * perPage) {
            p.counted = false;
            break;
        }
        at = line.end;
        ++lines;
    }
    // Page Down moves by whole pages: the last screenful is the rest of the text.
    p.pages = (lines + perPage - 1) / perPage;
    SelectObject(dc, old);
    DeleteObject(font);
    DeleteDC(dc);
    return p;
}

}  // namespace notepad
