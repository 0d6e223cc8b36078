/*
 * Turns SDL events into the emulated machine's own input calls: pointer events pass through the
 * current letterbox to SetCursorPos and mouse_event, keys through virtualKeyFor to keybd_event.
 * Events about the window itself become a Close or Redraw request, which the caller has to carry
 * out. The state that links one event to a later one is whether a left press was delivered, since
 * that decides whether its release is.
 */
#include "host/gui/InputBridge.h"

#include "platform/win32/user32.h"

namespace host::gui {

// Letters and the digits 1 to 9 run in order in both SDL's scancodes and the virtual keys, so an
// offset is enough: SDL_SCANCODE_C lies two past A and gives 'C'. SDL puts 0 after 9, so it needs
// its own case.
std::optional<BYTE> virtualKeyFor(SDL_Scancode scancode) {
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z)
        return static_cast<BYTE>('A' + (scancode - SDL_SCANCODE_A));
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9)
        return static_cast<BYTE>('1' + (scancode - SDL_SCANCODE_1));
    switch (scancode) {
    case SDL_SCANCODE_0:
        return static_cast<BYTE>('0');
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER:
        return VK_RETURN;
    case SDL_SCANCODE_ESCAPE:
        return VK_ESCAPE;
    case SDL_SCANCODE_SPACE:
        return VK_SPACE;
    case SDL_SCANCODE_BACKSPACE:
        return VK_BACK;
    case SDL_SCANCODE_TAB:
        return VK_TAB;
    case SDL_SCANCODE_PAGEUP:
        return VK_PRIOR;
    case SDL_SCANCODE_PAGEDOWN:
        return VK_NEXT;
    case SDL_SCANCODE_HOME:
        return VK_HOME;
    case SDL_SCANCODE_END:
        return VK_END;
    case SDL_SCANCODE_LEFT:
        return VK_LEFT;
    case SDL_SCANCODE_UP:
        return VK_UP;
    case SDL_SCANCODE_RIGHT:
        return VK_RIGHT;
    case SDL_SCANCODE_DOWN:
        return VK_DOWN;
    default:
        return std::nullopt;
    }
}

InputBridge::Request InputBridge::feed(const SDL_Event& event) {
    const int sw = screenWidth_;
    const int sh = screenHeight_;
    switch (event.type) {
    case SDL_QUIT:
        return Request::Close;
    case SDL_WINDOWEVENT:
        switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
            return Request::Close;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            return Request::Redraw;
        default:
            return Request::None;
        }
    case SDL_MOUSEMOTION:
        // Over a bar there is no source pixel, and the cursor stays where it last was.
        if (const auto p = toSource(mouseLetterbox_(), sw, sh, Point{event.motion.x, event.motion.y}))
            SetCursorPos(p->x, p->y);
        return Request::None;
    case SDL_MOUSEBUTTONDOWN:
        if (event.button.button != SDL_BUTTON_LEFT) return Request::None;
        if (const auto p = toSource(mouseLetterbox_(), sw, sh, Point{event.button.x, event.button.y})) {
            // The cursor moves first: the button call carries no position, so the press lands
            // wherever the cursor is.
            SetCursorPos(p->x, p->y);
            mouse_event(MOUSEEVENTF_LEFTDOWN, 0, 0, 0, 0);
            leftPressDelivered_ = true;
        }
        return Request::None;
    case SDL_MOUSEBUTTONUP:
        if (event.button.button != SDL_BUTTON_LEFT || !leftPressDelivered_) return Request::None;
        {
            // The release goes where the pointer is, at the screen's edge when it left the picture.
            const Point p = toSourceClamped(mouseLetterbox_(), sw, sh, Point{event.button.x, event.button.y});
            SetCursorPos(p.x, p.y);
            mouse_event(MOUSEEVENTF_LEFTUP, 0, 0, 0, 0);
            leftPressDelivered_ = false;
        }
        return Request::None;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        // The repeated key-down events of a held key pass through as further presses.
        if (const auto vk = virtualKeyFor(event.key.keysym.scancode))
            keybd_event(*vk, 0, event.type == SDL_KEYUP ? KEYEVENTF_KEYUP : 0, 0);
        return Request::None;
    default:
        return Request::None;
    }
}

}  // namespace host::gui
