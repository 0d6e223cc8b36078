// The machine each fuzz input runs on: fresh for every input, with the
// codec library in its system folder and every message box answered OK.
#pragma once

#include "platform/win32/Machine.h"

namespace fuzz {

class FuzzMachine {
public:
    FuzzMachine();
    win32::Machine& machine() { return scope_.machine(); }

private:
    win32::MachineScope scope_;
};

// Keeps the codec module loaded for the whole run. Each machine loads and
// releases it; were it unloaded in between, every input would load it
// afresh and hand the fuzzer a new set of coverage counters.
void holdCodecModule();

}  // namespace fuzz
