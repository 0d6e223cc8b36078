/*
 * Gives each fuzz machine a mount of the codec module's folder and a message box hook that answers
 * at once, while holdCodecModule pins the module in the process.
 */
#include "fuzz/FuzzMachine.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "platform/win32/Hooks.h"
#include "platform/win32/files/DriveTable.h"
#include "platform/win32/types/UserTypes.h"

namespace fuzz {

FuzzMachine::FuzzMachine() {
    const std::filesystem::path module(FOLIVEX_IJL_MODULE);
    machine().drives().mount(u"C:\\WINDOWS\\system32", module.parent_path());
    machine().hooks().messageBox = [](std::u16string_view, std::u16string_view, UINT) { return IDOK; };
}

void holdCodecModule() {
    // The static initialiser runs dlopen once; the handle is never closed, so a machine's own
    // release cannot unload the module.
    static void* module = [] {
        void* m = dlopen(FOLIVEX_IJL_MODULE, RTLD_NOW | RTLD_LOCAL);
        if (m == nullptr) {
            std::fprintf(stderr, "cannot load the codec module %s: %s\n", FOLIVEX_IJL_MODULE, dlerror());
            std::abort();
        }
        return m;
    }();
    (void)module;
}

}  // namespace fuzz
