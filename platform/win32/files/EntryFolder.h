// Where a change to a drive's file lands: the folder holding the entry,
// opened beneath the drive's host folder without following a symbolic link
// on the way, and the entry's name in it. Every create, write, rename,
// delete and attribute change goes through one, so nothing the machine
// writes leaves the drive or lands at a link's target.
#pragma once

#include <sys/stat.h>

#include <optional>
#include <string>

#include "platform/win32/files/DriveTable.h"

namespace win32::files {

class EntryFolder {
public:
    // Empty with `error` set to an errno value when the folder cannot be
    // opened; for ELOOP, `link` names the symbolic link found on the way.
    static std::optional<EntryFolder> open(const DriveTable::Resolved& entry, int& error, std::string* link = nullptr);

    EntryFolder(EntryFolder&& other) noexcept;
    EntryFolder& operator=(EntryFolder&&) = delete;
    EntryFolder(const EntryFolder&) = delete;
    ~EntryFolder();

    int fd() const { return fd_; }
    const std::string& name() const { return name_; }
    // The entry itself, a link not followed; false when there is none.
    bool status(struct stat& st) const;

private:
    EntryFolder(int fd, std::string name, bool owned) : fd_(fd), name_(std::move(name)), owned_(owned) {}
    int fd_;
    std::string name_;
    bool owned_;  // false: the drive table's folder cache keeps it
};

}  // namespace win32::files
