// What the front ends see of a machine's screen: its pixels, to save or to
// present, and its size. Windows reach the screen only through user32.
#pragma once

#include "platform/win32/types/GdiTypes.h"

namespace win32 {

class Machine;
namespace pixels {
class Surface;
}

// The screen's size unless a front end asks for a larger one.
inline constexpr int kScreenWidth = 1280;
inline constexpr int kScreenHeight = 1024;
// A larger screen than this is never made, either way.
inline constexpr int kLargestScreen = 8192;
// What the screen shows where no window is.
inline constexpr COLORREF kDesktopColour = RGB(0, 128, 128);

// The screen as the windows and the drawing on it last left it.
const pixels::Surface& screenOf(Machine& machine);
// Makes the screen at least width x height (up to kLargestScreen each way),
// as a larger monitor would be; what was shown stays where it was.
void growScreen(Machine& machine, int width, int height);

}  // namespace win32
