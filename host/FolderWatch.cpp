/*
 * Checks the locked folders after each pump of the machine's messages and ends the program by an
 * exception at the first one that has changed.
 */
#include "host/FolderWatch.h"

#include <memory>

#include "host/OutputLock.h"
#include "platform/runtime/Error.h"
#include "platform/win32/Hooks.h"
#include "platform/win32/Machine.h"

namespace host {

std::function<bool()> watchFolders(win32::Machine& machine, std::vector<const FolderLock*> folders, std::ostream& err) {
    std::erase(folders, nullptr);
    if (folders.empty()) return [] { return false; };
    // Shared by the hook and the returned function, which hold copies of the check, so a change
    // found by one is known to the other. `err` is held by reference and must outlive both.
    auto reported = std::make_shared<bool>(false);
    auto check = [folders, &err, reported] {
        if (*reported) return true;
        for (const FolderLock* folder : folders) {
            const auto there = folder->stillThere();
            if (there) continue;
            *reported = true;
            err << "folivex: the folder " << folder->path().string() << " " << there.error()
                << " during the run; the run stops, and the pages made before are kept" << std::endl;
            return true;
        }
        return false;
    };
    machine.hooks().afterPump.add([check, reported] {
        // Told once: the program's end may still yield on its way out.
        if (*reported) return;
        // The exception unwinds the program from inside its yield.
        if (check()) throw runtime::ProgramEnd{1, {}};
    });
    return check;
}

}  // namespace host
