// Page files of an earlier run in the folder of the pages: told about after
// a run when they lie beyond its last page, removed before it when asked.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "platform/win32/Result.h"

namespace host {

// The number of a page file's name: "B", five digits, ".jpg". Letter case
// does not count, as neither the program's file system nor the FAT card of
// a viewer tells "b10001.JPG" from "B10001.jpg".
std::optional<int> pageNumber(std::string_view fileName);

// DCIM/100MEDIA in the application folder, each found without regard to
// letter case as the program finds them, or nothing when it is not there as
// a folder (a symbolic link is not followed).
std::optional<std::filesystem::path> pagesFolder(const std::filesystem::path& appFolder);

struct PageFiles {
    std::size_t count = 0;
    int first = 0, last = 0;          // lowest and highest number
    std::string firstName, lastName;  // as spelled on disk
};

// The regular files among the page files numbered above `after`; symbolic
// links, folders and other names are none.
PageFiles pageFilesAbove(const std::filesystem::path& folder, int after);

// Removes the regular page files of the folder and nothing else. Gives how
// many went, and why one could not (those before it are gone).
struct Removal {
    std::size_t removed = 0;
    win32::Result<void> outcome;
};
Removal removePageFiles(const std::filesystem::path& folder);

// --clean: removes the page files an earlier run left in the application
// folder and says how many on `err`. 0, or 2 after saying why not.
int cleanEarlierPages(const std::filesystem::path& appFolder, std::ostream& err);
// The same for one page folder (a volume's), when it is there.
int cleanPageFolder(const std::optional<std::filesystem::path>& folder, std::ostream& err);

// After a run that ended at page file number `lastPage`: names the page files
// beyond it, which an earlier run left, on `err`.
void tellEarlierPages(const std::filesystem::path& appFolder, std::int32_t lastPage, std::ostream& err);
void tellEarlierPagesIn(const std::optional<std::filesystem::path>& folder, std::int32_t lastPage, std::ostream& err);

// The volume folders DIR/DCIM/1NNMEDIA beyond the `used` first ones (100MEDIA
// ... ) that hold page files: a longer book's volumes, which a viewer would
// show after this book. Told about after a book, emptied by --clean before
// it (0, or 2 after saying why not).
void tellLaterFolders(const std::filesystem::path& appFolder, std::size_t used, std::ostream& err);
int cleanLaterFolders(const std::filesystem::path& appFolder, std::size_t used, std::ostream& err);

}  // namespace host
