// A card of books made in one run: each book on a machine of its own, as
// many side by side as the jobs allow, into its own page folders of one
// DCIM, with one progress line for the whole card and one summary at its end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <vector>

#include "host/Session.h"

namespace app {
class Form1;
}
namespace win32 {
class Machine;
}

namespace host {

struct CardOptions {
    std::vector<std::filesystem::path> documents;  // the books, in the order they go onto the card
    SessionConfig base;                            // every book's settings but its document; outDir absolute
    std::filesystem::path outAsGiven;              // the output folder as the user named it
    bool volumes = false;                          // a long book as volumes, a folder each
    bool clean = false;                            // remove earlier runs' page files from every folder first
    bool noCover = false;                          // leave e-books' covers out
    int jobs = 0;                                  // books made at the same time; 0: the usable cores
    std::ostream* messages = nullptr;              // each book's message boxes, a line each, its name first
    std::ostream* progress = nullptr;              // the card's progress line, when set
    std::optional<std::int64_t> clockStart;        // the first book's first date; the host's time when unset
    // Called after every yield of book k's program (tests act mid-run with it).
    std::function<void(std::size_t, win32::Machine&, app::Form1&)> onYield;
};

// Makes the card; returns the exit status a run of one book would give:
// 2 before anything is written when a document cannot be read, is given
// twice, or the books need more folders than DCIM numbers or more room
// than there is; otherwise the status of the first book that failed, whose
// failure stops the books still being made and leaves those not started.
// What each book says goes to `err` with its name, book after book.
int runCard(const CardOptions& options, std::ostream& err);

}  // namespace host
