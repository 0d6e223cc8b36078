// The edit control inside the Notepad stand-in's window: the child window a
// program finds by its class "Edit" and asks where the text is scrolled to.
#pragma once

#include <functional>

#include "platform/notepad/engine/TextView.h"
#include "platform/win32/user/WindowClient.h"

namespace notepad {

class EditControl : public win32::WindowClient {
public:
    // view: the text as shown now, or nullptr without a document; asked at
    // every message, since Notepad makes a new view when it wraps anew.
    // scrolled: called when a message moved the text.
    EditControl(std::function<TextView*()> view, std::function<void()> scrolled);

    // Notepad draws its text area itself.
    void paint(HDC /*dc*/, int /*width*/, int /*height*/) override {}

    // EM_GETFIRSTVISIBLELINE: the top line's index. WM_VSCROLL with SB_TOP,
    // SB_PAGEDOWN or SB_LINEDOWN: scrolls as the scroll bar would.
    LRESULT onMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    std::function<TextView*()> view_;
    std::function<void()> scrolled_;
};

}  // namespace notepad
