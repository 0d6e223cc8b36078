// Test switches of the Notepad stand-in, kept per machine: a Page Down
// that Notepad drops, as a busy program can drop a key stroke.
#pragma once

namespace win32 {
class Machine;
}

namespace notepad {

struct NotepadFaults {
    // The ignorePageDown-th Page Down key from now on (1 = the next) is not
    // acted on: the text stays where it was. 0: none.
    int ignorePageDown = 0;

    // True when this Page Down key is the one to drop; counts it.
    bool dropPageDown() { return ignorePageDown > 0 && --ignorePageDown == 0; }
};

NotepadFaults& faultsOf(win32::Machine& machine);

}  // namespace notepad
