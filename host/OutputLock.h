// One run per output folder and per page folder: a run holds a lock on each
// folder itself, so a second run on it, under any spelling of its path or
// through any mount that leads there, is turned away at once.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>

#include "platform/win32/Result.h"

namespace host {

class OutputLock {
public:
    OutputLock() = default;
    ~OutputLock();
    OutputLock(const OutputLock&) = delete;
    OutputLock& operator=(const OutputLock&) = delete;

    // Locks the existing folder `dir`, or says why not: another run holds it
    // or it cannot be opened. Taking a lock already held is a no-op.
    win32::Result<void> take(const std::filesystem::path& dir);

    bool held() const { return fd_ >= 0; }
    // The locked folder, open for reading; -1 before take.
    int fd() const { return fd_; }

private:
    int fd_ = -1;
};

// A folder the run writes into (DCIM, a page folder), made when missing,
// opened without following a link and locked by its descriptor, and which
// the run can check is still where it was.
class FolderLock {
public:
    FolderLock() = default;
    ~FolderLock();
    FolderLock(FolderLock&& other) noexcept;
    FolderLock& operator=(FolderLock&& other) noexcept;

    // The entry `name` of the folder `parentFd` (in any letter case, the
    // exact spelling first), `shown` in messages. Fails naming the folder
    // and the true reason: another run uses it, it is a symbolic link or a
    // file, or what the system said (a read-only file system, a permission).
    static win32::Result<FolderLock> take(int parentFd, const std::string& name, const std::filesystem::path& shown);

    int fd() const { return fd_; }
    const std::filesystem::path& path() const { return path_; }
    const std::string& name() const { return name_; }

    // Whether `path()` still leads to the folder locked, or what became of it
    // ("was removed or moved", "was replaced by a symbolic link" ...).
    win32::Result<void> stillThere() const;

private:
    int fd_ = -1;
    std::filesystem::path path_;
    std::string name_;  // as spelled on disk
    dev_t device_ = 0;
    ino_t inode_ = 0;
};

// What a folder-making or folder-opening errno means for a folder the run writes into.
std::string folderReason(int error);

}  // namespace host
