// The application object: where the program lives and what it is called.
#pragma once

#include <string>

namespace runtime {

struct App {
    std::u16string path;     // the application folder, a Windows path without a trailing backslash
    std::u16string title;    // shown as the caption of message boxes
    std::u16string exeName;  // the program file's name without extension
    // The size of the pictures the program makes, in pixels; the front end
    // may ask for another.
    int pageWidth = 320;
    int pageHeight = 240;

    // The running application's description; the front end fills it in.
    static App& current();
};

}  // namespace runtime
