#include "platform/notepad/Pagination.h"

#include <algorithm>
#include <optional>

#include "platform/notepad/NotepadWindow.h"
#include "platform/notepad/PageFooter.h"
#include "platform/notepad/TextFont.h"
#include "platform/notepad/TextRules.h"
#include "platform/notepad/engine/TextLayout.h"
#include "platform/win32/gdi32.h"

namespace notepad {

namespace {

// Where the line that starts a new page begins, when only blank lines (at
// most `perPage` of them) come before it from `at`.
std::optional<std::uint64_t> breakPastBlanks(const TextLayout& layout, std::uint64_t at, std::uint64_t perPage) {
    for (std::uint64_t k = 0; k <= perPage && !layout.atEnd(at); ++k) {
        const VisualLine line = layout.lineAt(at);
        if (line.newPage) return at;
        if (!line.runs.empty() || layout.isTrailingEmptyLine(line)) return std::nullopt;
        at = line.end;
    }
    return std::nullopt;
}

}  // namespace

Pagination paginate(const Document& document, const Settings& settings, const PageSize& page, std::uint64_t perVolume,
                    std::uint64_t limit, bool countAll) {
    const HDC dc = CreateCompatibleDC(0);
    const HFONT font = makeTextFont(settings.font, settings.pixelSize);
    const HGDIOBJ old = SelectObject(dc, font);
    const int height = placedHeight(page);
    std::optional<LineMetrics> footerLine;
    if (settings.pageNumbers.shown) {
        const HFONT footerFont = makeTextFont(settings.font, footerPixels(settings.pixelSize));
        footerLine = lineMetrics(footerFont);
        DeleteObject(footerFont);
    }
    const PageGeometry g = pageLayoutFor(NotepadProgram::storedRows(height), lineMetrics(font), footerLine).text;
    const RECT area = NotepadProgram::textArea(placedWidth(page), height);
    const int wrap = std::max<int>((area.right - area.left) - kLeftMargin - kRightMargin, 1);
    const auto perPage = static_cast<std::uint64_t>(g.linesPerPage);

    GdiWidths widths(dc);
    const TextRules rules(document, settings);
    const TextLayout layout(document, widths, wrap, tabWidth(dc), rules.layoutRules());
    Pagination p;
    p.starts.push_back(layout.textBegin());
    p.chapters.emplace_back();
    std::u16string chapter;
    // Pages as Page Down makes them: a page ends after perPage lines, or
    // before a line that starts a new page.
    std::uint64_t pages = 0;
    std::uint64_t onPage = 0;
    std::uint64_t at = layout.textBegin();
    p.counted = true;
    while (!layout.atEnd(at)) {
        const VisualLine line = layout.lineAt(at);
        // Shown below the text's last line, never on a page of its own.
        if (pages > 0 && layout.isTrailingEmptyLine(line)) break;
        if (pages > 0 && onPage == perPage && line.runs.empty() && !line.newPage) {
            // Blank lines before a new page, as many as a page holds, start
            // no page of their own: Page Down passes over them to the break.
            if (const auto to = breakPastBlanks(layout, at, perPage)) {
                at = *to;
                continue;
            }
        }
        if (pages == 0 || onPage == perPage || line.newPage) {
            if (line.chapterHeading) chapter = shownText(line);
            if (pages > 0 && pages % perVolume == 0) {
                p.starts.push_back(at);
                p.chapters.push_back(chapter);
            }
            if (!countAll && pages >= limit) {
                p.counted = false;
                break;
            }
            ++pages;
            onPage = 0;
        }
        at = line.end;
        ++onPage;
    }
    p.pages = std::max<std::uint64_t>(pages, 1);
    SelectObject(dc, old);
    DeleteObject(font);
    DeleteDC(dc);
    return p;
}

}  // namespace notepad
