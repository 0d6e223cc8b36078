// Folders beneath a drive's host folder, each opened once (beneath the
// drive, no symbolic link on the way) and kept, so that a change is one *at
// call on a descriptor at hand.
//
// A kept descriptor follows its folder wherever it goes. The machine's own
// renames and removals of folders forget those at and beneath the folder
// moved. Someone else's move is not seen as it happens, so the descriptors
// are kept only for one stretch of the program between two yields: the
// first change after a yield opens its folder beneath the drive again.
// Outside a stretch nothing is written, and within one the folder was
// beneath the drive when it was opened, as it is for any single change.
#pragma once

#include <string>
#include <unordered_map>

namespace win32::files {

class FolderCache {
public:
    FolderCache() = default;
    ~FolderCache();
    FolderCache(const FolderCache&) = delete;
    FolderCache& operator=(const FolderCache&) = delete;

    // The folder `host` (a host path beneath the drive's host folder, which
    // `rootFd` holds, `relative` of it); -1 with `error` set when it cannot
    // be opened. The descriptor stays the cache's.
    int open(int rootFd, const std::string& host, const std::string& relative, int& error);
    // A yield: what is kept is opened anew at its next use.
    void newStretch() { ++stretch_; }
    // The machine moved or removed the folder `host`.
    void forgetUnder(const std::string& host);
    void clear();

private:
    static constexpr std::size_t kMaxFolders = 16;
    struct Kept {
        int fd = -1;
        unsigned long stretch = 0;
    };
    std::unordered_map<std::string, Kept> kept_;
    unsigned long stretch_ = 1;
};

// Opens `relative` beneath `root` as a folder, no
// symbolic link followed; -1 with `error` set when it cannot.
int openBeneath(int root, const std::string& relative, int& error);

}  // namespace win32::files
