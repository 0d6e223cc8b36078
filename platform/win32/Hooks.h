// Points where a front end takes part in the machine's life: answering
// message boxes, watching each yield and waiting for the user.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/win32/types/BaseTypes.h"

namespace win32 {

// What a hook was added as; removes that hook and no other.
using HookId = std::uint64_t;

// Calls run in the order they were added.
class HookList {
public:
    HookId add(std::function<void()> call) {
        calls_.emplace_back(++lastId_, std::move(call));
        return lastId_;
    }
    void remove(HookId id) {
        std::erase_if(calls_, [id](const auto& entry) { return entry.first == id; });
    }
    // Hooks are added and removed between runs, never by a hook itself.
    void run() const {
        for (const auto& [id, call] : calls_)
            if (call) call();
    }

private:
    std::vector<std::pair<HookId, std::function<void()>>> calls_;
    HookId lastId_ = 0;
};

class Hooks {
public:
    // Shows a message box and returns the button pressed. Without one, every
    // box is answered with OK at once.
    std::function<int(std::u16string_view caption, std::u16string_view text, UINT style)> messageBox;
    // Called after every pump of the message queue, when windows have painted.
    HookList afterPump;
    // Blocks until the user may have done something (or a short while has
    // passed), feeding what was done into the input queue. Modal loops call
    // it when the queue is empty; without it they cannot wait for anyone.
    std::function<void()> waitForInput;
};

}  // namespace win32
