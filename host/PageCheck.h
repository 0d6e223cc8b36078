// At the end of a run: the pages it made are still in its page folder, each
// a whole file, whatever happened to the folder from outside meanwhile.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace host {

class FolderLock;

struct PageCheck {
    std::vector<std::string> missing;  // page files no longer there (or no longer regular files)
    std::vector<std::string> broken;   // there, but not a whole JPEG
};

// Looks at the page files B10000.jpg ... of page number `lastPage` in the
// folder `folderFd`, in any letter case. A whole bitmap counts as whole for
// the last one when `lastMayBeBitmap` (a stop may come before its conversion).
PageCheck checkPages(int folderFd, std::int32_t lastPage, bool lastMayBeBitmap);

// Tells what the check found on `err` and returns 1 in place of a status 0;
// `status` when every page is whole.
int tellPageCheck(const PageCheck& check, int status, std::ostream& err);

// After a run that ended on a file error no file was named for: names the
// page file of page number `lastPage` or the one before when it is missing
// from the page folder (removed from outside), with the system's reason.
void tellMissingPage(const FolderLock& folder, std::int32_t lastPage, std::ostream& err);

}  // namespace host
