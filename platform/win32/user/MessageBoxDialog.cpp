/*
 * Runs a message box as a modal loop over the machine's input queue. The box supplies both the
 * filter that decides which events get through and the done() state that ends the loop, while
 * pumpMessages delivers the events in between. The inner block destroys the box before the earlier
 * window is activated again.
 */
#include "platform/win32/user/MessageBoxDialog.h"

#include <functional>
#include <string>
#include <utility>

#include "platform/win32/Hooks.h"
#include "platform/win32/Machine.h"
#include "platform/win32/user/Desktop.h"
#include "platform/win32/user/InputQueue.h"
#include "platform/win32/user/MessageBoxLayout.h"
#include "platform/win32/user/MessageBoxWindow.h"
#include "platform/win32/user/MessagePump.h"
#include "platform/win32/user32.h"

namespace win32 {

namespace {

// Puts the queue's filter in place for the modal loop and gives the old one back.
class FilterScope {
public:
    // The replaced filter is kept, so nested dialogs each restore the one below them.
    FilterScope(InputQueue& queue, std::function<bool(const InputEvent&)> filter)
        : queue_(queue), previous_(std::exchange(queue.filter, std::move(filter))) {}
    ~FilterScope() { queue_.filter = std::move(previous_); }
    FilterScope(const FilterScope&) = delete;
    FilterScope& operator=(const FilterScope&) = delete;

private:
    InputQueue& queue_;
    std::function<bool(const InputEvent&)> previous_;
};

}  // namespace

int runMessageBoxDialog(Machine& machine, std::u16string_view caption, std::u16string_view text, UINT style) {
    Desktop& desk = machine.desktop();
    // Read before the box is built, because its constructor takes the activation.
    const HWND previous = desk.active();
    {
        MessageBoxWindow box(machine, std::u16string(caption), layoutMessageBox(caption, text, style),
                             messageBoxHasIcon(style));
        InputQueue& queue = machine.input();
        // Declared after the box and so destroyed before it: the filter refers to the box and must
        // not outlive it.
        const FilterScope modal(queue, [&box](const InputEvent& e) { return box.accepts(e); });
        for (;;) {
            pumpMessages(machine);
            if (box.done()) break;
            // Nobody is there to answer: OK, as a box without a front end gets.
            if (!machine.hooks().waitForInput) break;
            if (queue.empty()) machine.hooks().waitForInput();
        }
    }
    // The earlier window may have been destroyed or hidden while the box was up.
    if (const Window* w = desk.get(previous); w != nullptr && w->visible) desk.activate(previous);
    desk.paintPending();
    return IDOK;
}

}  // namespace win32
