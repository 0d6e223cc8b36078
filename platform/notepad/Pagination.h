// How many pages a document makes in the Notepad window as the capture run
// places it, and where a book too long for one run is cut into volumes.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/notepad/NotepadSettings.h"

namespace notepad {

class Document;

struct Pagination {
    std::uint64_t pages = 0;          // distinct screenfuls, up to where counting stopped
    bool counted = false;             // false: counting stopped at the limit
    std::vector<std::uint64_t> starts;  // byte offset of each volume's first line
};

// The pages a run makes, in pixels.
struct PageSize {
    int width = 320;
    int height = 240;
};

// The window the capture run pins Notepad in for a page: 28 columns and 58
// rows more than the page, as 348 x 298 is for 320 x 240.
constexpr int placedWidth(const PageSize& page) { return page.width + 28; }
constexpr int placedHeight(const PageSize& page) { return page.height + 58; }

// Lays the document out line by line, nothing kept but the count, with the
// current machine's fonts, in Notepad pinned for pages of `page`. Stops
// after `limit` pages unless `countAll`; volumes hold `perVolume` pages.
Pagination paginate(const Document& document, const Settings& settings, const PageSize& page,
                    std::uint64_t perVolume, std::uint64_t limit, bool countAll);

}  // namespace notepad
