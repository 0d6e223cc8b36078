// A headless run of a whole book: its pages counted first, the output
// folder's room checked, and a book longer than one run cut into volumes.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <vector>

#include "host/HeadlessRun.h"
#include "host/Volumes.h"

namespace host {

class BookInput;

// A page is dated this many days after the page before it.
inline constexpr std::int64_t kDaysBetweenPages = 3;

// What is checked before anything is written: the output folder (or the
// folder it will be made in) has room for the pages the book needs, within
// one run or in all volumes. Returns 0, or 2 after telling `err` why not (1
// when the document changed while it was counted); `plan` receives the
// book's plan. A book of more volumes than DCIM can number (999MEDIA is the
// last folder) is refused. The text of an e-book (`book`, whose text is the
// document) is made on as far as the run's pages need, the whole of it for
// volumes; a fault found in what is made stops it with status 2.
int planAndCheck(const SessionConfig& config, bool volumes, std::ostream& err, BookPlan& plan,
                 BookInput* book = nullptr);
// The same without the room check, for a book whose folders are checked
// together with others'.
int planOnly(const SessionConfig& config, bool volumes, std::ostream& err, BookPlan& plan, BookInput* book = nullptr);

// The page folders the runs of a book write to, and how many page files
// each: its volumes' from folder `firstFolder` on, or config.mediaFolder.
std::vector<PageFolder> bookPageFolders(const SessionConfig& config, bool volumes, const BookPlan& plan,
                                        std::size_t firstFolder = 0);

// The page files one run of the book makes, when its count tells: a count
// that stopped at one run's worth still does.
std::optional<std::uint64_t> runPlannedPages(const BookPlan& plan);
// The page files all the volumes of a book in volumes should make.
std::uint64_t bookPlannedPages(const BookPlan& plan);

// Runs the book as one run, or as volumes DIR/DCIM/100MEDIA, 101MEDIA ...
// when asked and needed, each reading its part of the document in place,
// dated on from the volume before, and checked against the plan
// (RunChecks); `clean` removes an earlier run's page files from each run's
// folder before it. Returns the exit status of the program; 1
// when the document changed since it was counted.
int runBook(const SessionConfig& config, const HeadlessOptions& options, bool volumes, const BookPlan& plan,
            std::ostream& err, bool clean = false);

// One book of several in one DCIM: its volumes go into the page folders
// from number `firstFolder` on (0: 100MEDIA), and nothing is done about the
// folders beyond them. A book that is one run writes where config.mediaFolder
// says, into options.pageFolder.
int runBookAt(const SessionConfig& config, const HeadlessOptions& options, bool volumes, const BookPlan& plan,
              std::ostream& err, std::size_t firstFolder);

}  // namespace host
