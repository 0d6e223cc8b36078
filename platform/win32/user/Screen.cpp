/*
 * Forwards reads of the screen's surface and requests to enlarge it to the desktop the machine
 * holds.
 */
#include "platform/win32/Screen.h"

#include "platform/win32/Machine.h"
#include "platform/win32/user/Desktop.h"

namespace win32 {

const pixels::Surface& screenOf(Machine& machine) { return machine.desktop().screen(); }

void growScreen(Machine& machine, int width, int height) { machine.desktop().growScreen(width, height); }

}  // namespace win32
