// The window of a message box: its frame and caption, the wrapped text, the
// exclamation icon when the style asks for it, and an OK button that Return,
// Escape, Space, a click or the close box answers.
#pragma once

#include <string>

#include "platform/win32/user/InputQueue.h"
#include "platform/win32/user/MessageBoxLayout.h"
#include "platform/win32/user/WindowClient.h"

namespace win32 {

class Machine;

class MessageBoxWindow : public WindowClient {
public:
    // Made top-most, active and shown at once.
    MessageBoxWindow(Machine& machine, std::u16string caption, MessageBoxLayout layout, bool icon);
    ~MessageBoxWindow() override;
    MessageBoxWindow(const MessageBoxWindow&) = delete;
    MessageBoxWindow& operator=(const MessageBoxWindow&) = delete;

    // Answered, or the window is gone.
    bool done() const;
    void close();

    // What a modal loop lets through: the box's own clicks, and keys while it has the focus.
    bool accepts(const InputEvent& e) const;

    void paint(HDC dc, int width, int height) override;
    void onKey(BYTE vk, bool down) override;
    void onMouse(MouseButton button, int x, int y) override;
    void onClose() override;

private:
    void setPressed(bool pressed);
    void paintButton(HDC dc);

    Machine& machine_;
    std::u16string caption_;
    MessageBoxLayout layout_;
    bool icon_;
    HFONT font_;
    HWND hwnd_ = 0;
    bool pressed_ = false;
    bool closePressed_ = false;
    bool answered_ = false;
};

}  // namespace win32
