// A message box drawn on the emulated desktop, run as a modal dialog. A
// front end that shows the machine to a user answers MessageBoxW with it.
#pragma once

#include <string_view>

#include "platform/win32/types/BaseTypes.h"

namespace win32 {

class Machine;

// Shows the box active and top-most, then runs a modal loop: pumps messages
// and, while the queue is empty, calls the machine's waitForInput hook, until
// OK is clicked, Return, Escape or Space is pressed or the box is closed.
// Mouse presses outside the box and keys while it lacks the focus are
// dropped. Without a waitForInput hook nobody can answer, so the box is
// answered at once. The window is destroyed and the window that was active
// before is activated again. Returns IDOK. `machine` must be the current one.
int runMessageBoxDialog(Machine& machine, std::u16string_view caption, std::u16string_view text, UINT style);

}  // namespace win32
