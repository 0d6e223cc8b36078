// The machine's input queue. Key strokes, mouse actions and posted messages
// wait here until someone pumps messages.
#pragma once

#include <deque>
#include <functional>

#include "platform/win32/types/BaseTypes.h"

namespace win32 {

struct InputEvent {
    enum class Type { Key, Mouse, Close };
    Type type = Type::Key;
    BYTE vk = 0;
    bool down = false;  // Key
    DWORD mouseFlags = 0;
    int x = 0, y = 0;  // Mouse: screen position
    HWND window = 0;   // Close
};

class InputQueue {
public:
    void push(const InputEvent& e) { events_.push_back(e); }
    bool empty() const { return events_.empty(); }
    InputEvent pop() {
        InputEvent e = events_.front();
        events_.pop_front();
        return e;
    }
    POINT cursor{0, 0};
    HWND capture = 0;  // the window that took the last left press
    // While set, the pump drops every event it refuses before dispatch: a
    // modal dialog keeps the input to itself this way. Unset, all pass.
    std::function<bool(const InputEvent&)> filter;

private:
    std::deque<InputEvent> events_;
};

}  // namespace win32
