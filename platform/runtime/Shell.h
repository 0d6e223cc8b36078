// Starting programs and yielding to the event loop.
#pragma once

#include <string>

namespace runtime {

// Starts a program by command line without waiting for it; error 53 when
// there is no such program.
void Shell(const std::u16string& commandLine, int windowStyle);

// Handles the window messages that are waiting and returns.
void DoEvents();

}  // namespace runtime
