// The machine's own clipboard.
#pragma once

#include <map>

#include "platform/win32/types/BaseTypes.h"

namespace win32 {

class Clipboard {
public:
    bool open = false;
    HWND owner = 0;
    // Format -> handle; the clipboard owns the objects it holds.
    std::map<UINT, HANDLE> data;
    // Tests make the clipboard refuse to open or to take data.
    bool refuseOpen = false;
    bool refuseData = false;
};

}  // namespace win32
