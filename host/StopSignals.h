// SIGINT, SIGTERM and SIGHUP during a run: the first ends the run as a close
// of the window does (the page being made is finished, the date set back);
// a second ends the process at once. Either way no temporary file is left.
#pragma once

#include <cstdint>
#include <filesystem>
#include <ostream>

#include "platform/win32/types/BaseTypes.h"

namespace host::stop {

// Catches the three signals, except those ignored when the program started
// (as under nohup), from the start of the program: before the run starts a
// signal ends the process at once, saying so; after runStarts the first
// asks the run to stop, and a second removes the temporaries in the page
// folders held and ends the process, both with status 128 + its number.
// A file size limit is a failed write (EFBIG), not the end of the process.
void catchSignals();
void runStarts();

// A page folder the run writes into, open for reading, whose temporaries a
// second signal removes; released again before it is closed.
void holdPageFolder(int fd);
void releasePageFolder(int fd);

// The signal that asked the run to stop, or 0.
int requested();

// A temporary file outside the page folders, named `name` in the folder
// `dirFd`, that a second signal removes too; forgotten again, by the number
// returned, once renamed. `name` must stay valid while watched. Runs on
// several threads each watch their own.
int watchTemporary(int dirFd, const char* name);
void forgetTemporary(int watch);

// Closes the program's window once, at the first yield after a stop was asked
// for, as the window's close box would.
class CloseOnStop {
public:
    void poll(HWND form);

private:
    bool posted_ = false;
};

// After a run that a signal stopped: tells `err` how many pages were made and
// where, and returns 128 + the signal's number. Otherwise, or when the run
// failed on its own (a status other than 0), returns `status`.
int stoppedStatus(int status, std::uint64_t pages, const std::filesystem::path& folder, std::ostream& err);

// At the end of the program: a signal that came after the run had ended,
// or during a run that failed, not told yet, is told on `err`; returns
// 128 + its number for a status 0, or `status`.
int untoldStop(int status, std::ostream& err);

}  // namespace host::stop
