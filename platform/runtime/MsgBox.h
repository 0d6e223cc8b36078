// Message boxes with a text, an OK button and the application's title.
#pragma once

#include <string>

namespace runtime {

constexpr int kMsgBoxOkOnly = 0;
constexpr int kMsgBoxCritical = 16;
constexpr int kMsgBoxExclamation = 48;

// Shows the box and waits for the answer; returns the button pressed (1 = OK).
int MsgBox(const std::u16string& prompt, int style = kMsgBoxOkOnly, const std::u16string& title = {});

}  // namespace runtime
