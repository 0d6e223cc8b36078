// The folders a run writes into stay where they were: one moved away,
// removed or replaced (by a link, a file, another folder) while the run goes
// on ends it, before a page goes to the wrong place.
#pragma once

#include <functional>
#include <ostream>
#include <vector>

namespace win32 {
class Machine;
}

namespace host {

class FolderLock;

// After every yield of the program: when a path of the `folders` no longer
// leads to the folder locked, says which and what became of it on `err` and
// ends the program with status 1. The pages made before are kept. The
// function returned does the same check once more without ending anything
// (for a run that failed on its own first, so that the true reason is
// told), and is true when a folder has changed; each change is told once.
std::function<bool()> watchFolders(win32::Machine& machine, std::vector<const FolderLock*> folders, std::ostream& err);

}  // namespace host
