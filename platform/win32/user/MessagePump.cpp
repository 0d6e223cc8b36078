/*
 * Empties the input queue, handing each event to the client of the window it concerns, then has
 * the desktop paint and runs the afterPump hook. Events go in order of arrival, and one queued by
 * a handler is still dealt with in the same run.
 */
#include "platform/win32/user/MessagePump.h"

#include "platform/win32/Hooks.h"
#include "platform/win32/Machine.h"
#include "platform/win32/user/Desktop.h"
#include "platform/win32/user/InputQueue.h"

namespace win32 {

namespace {

void dispatch(Machine& m, const InputEvent& e) {
    Desktop& desk = m.desktop();
    switch (e.type) {
    case InputEvent::Type::Key: {
        // Keys go to the window with the keyboard focus, whatever it is.
        Window* w = desk.get(desk.focus());
        if (w != nullptr && w->client != nullptr) w->client->onKey(e.vk, e.down);
        break;
    }
    case InputEvent::Type::Mouse: {
        InputQueue& q = m.input();
        HWND target = 0;
        if (e.mouseFlags & 0x0002) {  // left press: the window under the cursor, activated
            target = desk.windowAt(e.x, e.y);
            // A press over no window stores 0, which also clears an old capture.
            q.capture = target;
            if (target != 0) {
                Window* w = desk.get(target);
                desk.raise(target, w->topmost);
                desk.activate(target);
            }
        } else {
            // The release follows the press to its window even if the cursor has moved off it.
            target = q.capture != 0 ? q.capture : desk.windowAt(e.x, e.y);
            q.capture = 0;
        }
        // The captured window may be gone by now, so the lookup can fail.
        Window* w = desk.get(target);
        if (w != nullptr && w->client != nullptr) {
            const MouseButton b = (e.mouseFlags & 0x0002) ? MouseButton::LeftDown : MouseButton::LeftUp;
            // Screen to window coordinates: x 205 in a window at left 183 becomes 22.
            w->client->onMouse(b, e.x - w->rect.left, e.y - w->rect.top);
        }
        break;
    }
    case InputEvent::Type::Close: {
        Window* w = desk.get(e.window);
        if (w != nullptr && w->client != nullptr) w->client->onClose();
        break;
    }
    }
}

}  // namespace

int pumpMessages(Machine& machine) {
    int n = 0;
    InputQueue& q = machine.input();
    while (!q.empty()) {
        const InputEvent e = q.pop();
        // Refused events are lost, not put back, and do not count in the result.
        if (q.filter && !q.filter(e)) continue;
        dispatch(machine, e);
        ++n;
    }
    machine.desktop().paintPending();
    machine.hooks().afterPump.run();
    return n;
}

}  // namespace win32
