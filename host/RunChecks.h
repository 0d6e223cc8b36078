// One headless run with the checks around it: the earlier run's page files
// removed first when asked, and afterwards the pages made compared with
// those planned and the earlier pages beyond them told about.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>

#include "host/HeadlessRun.h"

namespace app {
class Form1;
}

namespace host {

struct RunChecks {
    std::optional<std::uint64_t> plannedPages;  // page files the run should make, when the book was counted
    bool clean = false;                         // remove the earlier run's page files before the run
};

// The page files a run leaves of a book of `screenfuls` screens: one for
// each (the run removes the copies of the last one that ended it); a whole
// run's worth when the book is longer.
std::uint64_t pagesForScreenfuls(std::uint64_t screenfuls);

// The page files a run made, told by the last page it wrote (0: none).
std::uint64_t pagesMade(std::int32_t lastPageIndex);
// The page a run is at, as a reader counts: the page files it wrote, the
// first while it is being made.
std::uint64_t runPage(const app::Form1& form);

// The folder a run's pages go to, when it is there as a folder: DCIM/100MEDIA
// found in the application folder as the program finds it, or the volume's.
std::optional<std::filesystem::path> runPagesFolder(const SessionConfig& config);

// Runs the program headless as runHeadless does, with the checks. Returns
// its exit status, or 2 when the cleaning fails (the run does not start).
int runChecked(const SessionConfig& config, HeadlessOptions options, const RunChecks& checks, std::ostream& err);

}  // namespace host
