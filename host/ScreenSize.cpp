/*
 * Takes the farther right and bottom edge of the two windows, each axis on its own, as the size
 * the screen must reach.
 */
#include "host/ScreenSize.h"

#include <algorithm>

#include "app/Form1.h"
#include "platform/win32/Machine.h"
#include "platform/win32/Screen.h"

namespace host {

void fitScreen(win32::Machine& machine, const app::Form1& form) {
    const RECT window = form.windowRect();
    const RECT notepad = form.notepadPlacement();
    win32::growScreen(machine, std::max<int>(window.right, notepad.right),
                      std::max<int>(window.bottom, notepad.bottom));
}

}  // namespace host
