/*
 * Flattens the caption and the text separately, then joins them, so one message box takes one
 * line.
 */
#include "host/MessageLine.h"

#include "platform/win32/kernel/CodePage.h"

namespace host {

namespace {

// A break is held back until another character follows, so "\r\nA\r\n\r\nB\n" gives "A B".
std::string oneLine(std::u16string_view text) {
    std::string s = win32::utf16ToUtf8(text);
    std::string out;
    bool space = false;
    for (char c : s) {
        if (c == '\n' || c == '\r') {
            space = true;
            continue;
        }
        if (space && !out.empty()) out.push_back(' ');
        space = false;
        out.push_back(c);
    }
    return out;
}

}  // namespace

std::string messageLine(std::u16string_view caption, std::u16string_view text) {
    return '[' + oneLine(caption) + "] " + oneLine(text);
}

}  // namespace host
