// The emulated screen made large enough for the page size asked for.
#pragma once

namespace app {
class Form1;
}
namespace win32 {
class Machine;
}

namespace host {

// Grows the screen so that the program's window and Notepad, pinned for the
// application's page size, lie wholly on it; the default pages need no more
// than the default screen.
void fitScreen(win32::Machine& machine, const app::Form1& form);

}  // namespace host
