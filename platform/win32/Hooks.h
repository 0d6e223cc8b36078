// Points where a front end takes part in the machine's life: answering
// message boxes, watching each yield and waiting for the user.
#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "platform/win32/Types.h"

namespace win32 {

class Hooks {
public:
    // Shows a message box and returns the button pressed. Without one, every
    // box is answered with OK at once.
    std::function<int(std::u16string_view caption, std::u16string_view text, UINT style)> messageBox;
    // Called after every pump of the message queue, when windows have painted.
    std::vector<std::function<void()>> afterPump;
    // Blocks until the user may have done something (or a short while has
    // passed), feeding what was done into the input queue. Modal loops call
    // it when the queue is empty; without it they cannot wait for anyone.
    std::function<void()> waitForInput;
};

}  // namespace win32
