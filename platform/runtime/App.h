// The application object: where the program lives and what it is called.
#pragma once

#include <string>

#include "platform/win32/files/KnownFolders.h"

namespace win32 {
class Machine;
}

namespace runtime {

// One per machine: the front end fills it in before the program starts.
struct App {
    std::u16string path = win32::kAppFolder;  // the application folder, a Windows path without a trailing backslash
    std::u16string title = u"Folivex";        // shown as the caption of message boxes
    std::u16string exeName = u"folivex";      // the program file's name without extension
    // The size of the pictures the program makes, in pixels; the front end
    // may ask for another.
    int pageWidth = 320;
    int pageHeight = 240;
    // The JPEG quality the pages are stored at, 1 to 100; the front end may
    // ask for another.
    int pageQuality = 90;

    // The application running on `machine`.
    static App& of(win32::Machine& machine);
    // The application running on the current machine; there must be one.
    static App& current();
    // Its title, or the default one when no machine runs: the runtime's pure
    // calls (conversions, arrays) raise errors outside any run too.
    static std::u16string currentTitle();
};

}  // namespace runtime
