/*
 * Shows a message box with no owner window, using the application's title when the caller's is
 * empty.
 */
#include "platform/runtime/MsgBox.h"

#include "platform/runtime/App.h"
#include "platform/win32/user32.h"

namespace runtime {

int MsgBox(const std::u16string& prompt, int style, const std::u16string& title) {
    const std::u16string& caption = title.empty() ? App::current().title : title;
    return MessageBoxW(0, prompt.c_str(), caption.c_str(), static_cast<UINT>(style));
}

}  // namespace runtime
