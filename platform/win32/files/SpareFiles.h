// Files the machine replaced and kept for the next file it creates in the
// same folder. A page written and then replaced leaves its file behind; the
// next new file takes it over instead of a new one. On file systems that
// look long for a free inode after many were freed (ext4 without a journal
// passes over every recently freed one), that is what a page costs most.
//
// A spare is hidden from the machine: every look-up finds no file at its
// name. It keeps that name, which ends in the temporaries' suffix when it
// replaced a page, so that whatever a killed run leaves is removed with the
// temporaries when the next run starts. A normal end removes the spares.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace win32::files {

struct Spare {
    std::filesystem::path host;  // where it is, on-disk spelling
    std::size_t rootLength = 0;  // of the drive's host folder in `host`
};

class SpareFiles {
public:
    bool isSpare(const std::filesystem::path& host) const;
    // The spare kept in the host folder `folder`, if any.
    std::optional<Spare> in(const std::filesystem::path& folder) const;
    // Keeps one more; returns the one it displaces in its folder, which the
    // caller removes.
    std::optional<Spare> keep(Spare spare);
    void forget(const std::filesystem::path& host);
    // Forgets those at `folder` or beneath it and returns them for removal.
    std::vector<Spare> takeUnder(const std::filesystem::path& folder);
    std::vector<Spare> takeAll() { return std::move(spares_); }

private:
    std::vector<Spare> spares_;  // one a folder at most: a few in all
};

// Whether the entry `name` in folder `dirFd`, which `replaced` describes,
// may be taken over by a new file: a plain file with no other link, of the
// owner and mode a new file gets (those of `newFile`), carrying the
// machine's extended attributes and no others.
bool fitsAsSpare(const struct stat& replaced, const struct stat& newFile, const std::filesystem::path& host);

// Empties the file `name` in folder `dirFd` that is to be kept as a spare;
// false when it cannot be (it is then to be removed). Emptied now, apart
// from its next use, the file system does not write its next contents out
// early when they are closed, as ext4 does for a file emptied and rewritten.
bool empty(int dirFd, const std::string& name);

// Opens the spare `spare` in folder `dirFd` as the new, empty file `name`
// (renamed there when its name differs) with `flags` (an access mode and
// O_CLOEXEC). -1 when it no longer fits; it is then removed. `made` gets the
// status of the file opened.
int takeOver(int dirFd, const std::string& spare, const std::string& name, int flags, struct stat& made);

// Removes a spare, opening its folder beneath the drive.
void removeSpare(const Spare& spare);

}  // namespace win32::files
