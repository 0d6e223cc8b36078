// Message boxes: the front end shows them through the machine's hook.
#include <string>

#include "platform/win32/Hooks.h"
#include "platform/win32/Machine.h"
#include "platform/win32/user32.h"

using namespace win32;

extern "C" {

int MessageBoxW(HWND /*owner*/, LPCWSTR text, LPCWSTR caption, UINT style) {
    Machine* m = Machine::current();
    if (m == nullptr) return 0;
    const std::u16string t = text ? text : u"";
    const std::u16string c = caption ? caption : u"Error";
    if (m->hooks().messageBox) return m->hooks().messageBox(c, t, style);
    return IDOK;
}

}  // extern "C"
