// A headless run of a whole book: its pages counted first, the output
// folder's room checked, and a book longer than one run cut into volumes.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>

#include "host/HeadlessRun.h"
#include "host/Volumes.h"

namespace host {

// What is checked before anything is written: the output folder (or the
// folder it will be made in) has room for the pages the book needs, within
// one run or in all volumes. Returns 0, or 2 after telling `err` why not (1
// when the document changed while it was counted); `plan` receives the
// book's plan. A book of more volumes than DCIM can number (999MEDIA is the
// last folder) is refused.
int planAndCheck(const SessionConfig& config, bool volumes, std::ostream& err, BookPlan& plan);

// The page files one run of the book makes, when its count tells: a count
// that stopped at one run's worth still does.
std::optional<std::uint64_t> runPlannedPages(const BookPlan& plan);

// Runs the book as one run, or as volumes DIR/DCIM/100MEDIA, 101MEDIA ...
// when asked and needed, each reading its part of the document in place,
// dated on from the volume before, and checked against the plan
// (RunChecks); `clean` removes an earlier run's page files from each run's
// folder before it. Returns the exit status of the program; 1
// when the document changed since it was counted.
int runBook(const SessionConfig& config, const HeadlessOptions& options, bool volumes, const BookPlan& plan,
            std::ostream& err, bool clean = false);

}  // namespace host
