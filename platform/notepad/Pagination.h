// How many pages a document makes in the Notepad window as the capture run
// places it, and where a book too long for one run is cut into volumes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/notepad/NotepadSettings.h"
#include "platform/notepad/Placement.h"

namespace notepad {

class Document;

struct Pagination {
    std::uint64_t pages = 0;            // distinct screenfuls, up to where counting stopped
    bool counted = false;               // false: counting stopped at the limit
    std::vector<std::uint64_t> starts;  // byte offset of each volume's first line
    // With page breaks: the chapter heading in force at each volume's start
    // (empty before the first).
    std::vector<std::u16string> chapters;
};

// Lays the document out line by line, nothing kept but the count, with the
// current machine's fonts, in Notepad pinned for pages of `page`. Stops
// after `limit` pages unless `countAll`; volumes hold `perVolume` pages.
Pagination paginate(const Document& document, const Settings& settings, const PageSize& page, std::uint64_t perVolume,
                    std::uint64_t limit, bool countAll);

}  // namespace notepad
