// Host input becomes machine input: mouse presses through the letterbox
// onto the emulated screen, keys as the matching virtual-key codes.
#pragma once

#include <SDL.h>

#include <functional>
#include <optional>
#include <utility>

#include "host/gui/Letterbox.h"
#include "platform/win32/types/BaseTypes.h"

namespace host::gui {

// The virtual-key code of a host key (by its place on the keyboard, so
// letters stay letters in any layout), or nothing for keys the machine
// does not know.
std::optional<BYTE> virtualKeyFor(SDL_Scancode scancode);

class InputBridge {
public:
    // What an event asks of the front end beyond machine input.
    enum class Request { None, Redraw, Close };

    // `mouseLetterbox` gives the screen's place in window coordinates at the moment of an event.
    InputBridge(int screenWidth, int screenHeight, std::function<Letterbox()> mouseLetterbox)
        : screenWidth_(screenWidth), screenHeight_(screenHeight), mouseLetterbox_(std::move(mouseLetterbox)) {}

    // The screen grew (for larger pages).
    void setScreenSize(int width, int height) {
        screenWidth_ = width;
        screenHeight_ = height;
    }

    // Feeds one host event into the current machine's input queue.
    Request feed(const SDL_Event& event);

private:
    int screenWidth_;
    int screenHeight_;
    std::function<Letterbox()> mouseLetterbox_;
    // A press on a bar reaches nothing, and neither does its release.
    bool leftPressDelivered_ = false;
};

}  // namespace host::gui
