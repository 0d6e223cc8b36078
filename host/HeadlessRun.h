// The headless front end: starts the program, clicks Start, answers every
// message box with OK and closes the window at the end.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>

#include "host/Session.h"

namespace app {
class Form1;
}

namespace host {

class FolderLock;

struct HeadlessOptions {
    std::ostream* messages = nullptr;  // each message box as one line "[caption] text"
    std::ostream* progress = nullptr;  // page and share done, when set
    std::ostream* errors = nullptr;    // what the host says of failures; standard error when unset
    std::filesystem::path screenPng;   // the screen at the end, when set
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
};

// Runs the program on a fresh machine; returns its exit status.
int runHeadless(const SessionConfig& config, const HeadlessOptions& options);

}  // namespace host
