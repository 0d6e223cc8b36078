// The headless front end: starts the program, clicks Start, answers every
// message box with OK and closes the window at the end.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>

#include "host/RunReport.h"
#include "host/Session.h"

namespace app {
class Form1;
}

namespace host {

class FolderLock;

// Where a run stands in its book, for the progress line: a volume's pages
// are counted on from the volumes before it.
struct BookPlace {
    std::uint64_t pagesBefore = 0;        // page files the earlier volumes made
    std::optional<std::uint64_t> pages;   // page files the book should make, when counted
    std::size_t volume = 0, volumes = 0;  // this run's volume, of how many (0: not in volumes)
    // The run's part of the document: the share before it, and its own.
    double shareBefore = 0.0, shareOfPart = 1.0;
};

// "page 12 of 58, 20.7% of the document", the volume beside it in volumes,
// or only the page when the book was not counted. `page` is the run's own.
std::string progressText(const BookPlace& place, std::uint64_t page, double shareOfPart);

struct HeadlessOptions {
    std::ostream* messages = nullptr;  // each message box as one line "[caption] text"
    std::ostream* progress = nullptr;  // page and share done, when set
    std::ostream* errors = nullptr;    // what the host says of failures; standard error when unset
    std::filesystem::path screenPng;   // the screen at the end, when set
    BookPlace place;
    BookReport* report = nullptr;  // what the run made is added here, when set
    // The machine's clock at the start, in FILETIME ticks; the host's time when unset.
    std::optional<std::int64_t> clockStart;
    // Called after every yield of the program (tests use it to act mid-run)
    // and once when the program has ended, before the machine goes.
    std::function<void(win32::Machine&, app::Form1&)> onYield;
    std::function<void(win32::Machine&, app::Form1&)> atEnd;
    // The folders the run writes into, locked, when the front end holds
    // them: checked at every yield, and the page folder's pages at the end.
    const FolderLock* dcim = nullptr;
    const FolderLock* pageFolder = nullptr;
    // The cores this run has to itself, when it shares the process's with
    // other runs: its work ahead follows them (unless the environment sets it).
    std::optional<int> cores;
};

// Runs the program on a fresh machine; returns its exit status:
// kStoppedByClose when a window was closed in the middle of the run.
int runHeadless(const SessionConfig& config, const HeadlessOptions& options);

}  // namespace host
