// The machine the runtime's calls act on: the current one of this thread.
#pragma once

namespace win32 {
class Machine;
}

namespace runtime {

// Throws std::logic_error when no machine is current: a runtime call made
// outside any run.
win32::Machine& currentMachine();

}  // namespace runtime
