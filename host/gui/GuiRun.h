// The live run: the program on a fresh machine, shown in the live
// window, driven by the user's mouse and keys.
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

namespace host::gui {

class LiveWindow;

struct GuiOptions {
    std::ostream* messages = nullptr;           // each message box also as one line "[caption] text"
    std::filesystem::path screenPng;            // the screen at the end, when set
    std::string documentName;                   // for the window's title
    std::optional<std::uint64_t> plannedPages;  // page files a run makes, when the book was counted
    BookReport* report = nullptr;               // what the latest run made is added here, when set
    // Called once the program has ended, before the machine goes.
    std::function<void(win32::Machine&, app::Form1&)> atEnd;
};

// Runs until Form1 has unloaded; returns the program's exit status:
// kStoppedByClose when a window was closed in the middle of a run.
// Message boxes are modal dialogs on the emulated desktop; closing the host
// window closes Form1 as its own close box does (a box that is up at that
// moment is answered first).
int runGui(const SessionConfig& config, LiveWindow& window, const GuiOptions& options);

}  // namespace host::gui
