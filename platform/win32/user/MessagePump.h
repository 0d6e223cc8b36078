// Handles the messages that are waiting and returns: what a yield to the
// event loop does on this machine.
#pragma once

namespace win32 {

class Machine;

// Dispatches queued input to the windows (events the queue's filter refuses
// are dropped), then lets changed windows paint. Returns the number of input
// events dispatched.
int pumpMessages(Machine& machine);

}  // namespace win32
