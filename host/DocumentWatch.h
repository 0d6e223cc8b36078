// A document that changes while a run pages through it ends the run with a
// clear message instead of pages of another text (or of zeros).
#pragma once

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

#include "platform/notepad/engine/FileStamp.h"

namespace notepad {
class NotepadProgram;
}
namespace win32 {
class Machine;
}

namespace host {

// The Notepad stand-in running on the machine, or nullptr.
const notepad::NotepadProgram* findNotepad(win32::Machine& machine);

// "(it was 34123 bytes, now 1000)" and the like.
std::string describeChange(const notepad::FileChange& change);

// The line for a run that stops because `document` changed.
std::string documentChangedLine(const std::filesystem::path& document, const notepad::FileChange& change);

// After every yield of the program: once the Notepad stand-in has found its
// document changed, or opened another file than `expected` (when given),
// writes documentChangedLine to `err` and ends the program with status 1.
// The page it drew from the changed file is in view then, but a yield comes
// between Page Down and the next capture, so that page is never stored.
void watchDocument(win32::Machine& machine, const std::filesystem::path& document, std::ostream& err,
                   const std::optional<notepad::FileStamp>& expected = std::nullopt);

}  // namespace host
