// A message box drawn on the emulated desktop: a top-most window with the
// box's caption, its text word-wrapped, an OK button and, for the
// exclamation style, its icon. A front end that shows the machine to a user
// answers MessageBoxW with it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/win32/types/BaseTypes.h"

namespace win32 {

class Machine;

// Where a box's parts go. `window` is on the screen; the rest is in window
// coordinates.
struct MessageBoxLayout {
    RECT window{};
    RECT client{};
    RECT icon{};    // empty for a box without icon
    RECT text{};    // the block of wrapped lines
    RECT button{};  // OK
    std::vector<std::u16string> lines;
    int lineHeight = 0;
};

// Widest line of text before it wraps.
inline constexpr int kMessageBoxTextWidth = 440;

// Lays a box out, centred on the screen, measuring with the current machine's fonts.
MessageBoxLayout layoutMessageBox(std::u16string_view caption, std::u16string_view text, UINT style);

// Shows the box active and top-most, then runs a modal loop: pumps messages
// and, while the queue is empty, calls the machine's waitForInput hook, until
// OK is clicked, Return, Escape or Space is pressed or the box is closed.
// Mouse presses outside the box and keys while it lacks the focus are
// dropped. Without a waitForInput hook nobody can answer, so the box is
// answered at once. The window is destroyed and the window that was active
// before is activated again. Returns IDOK. `machine` must be the current one.
int runMessageBoxDialog(Machine& machine, std::u16string_view caption, std::u16string_view text, UINT style);

}  // namespace win32
