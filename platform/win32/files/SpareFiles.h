// Files the machine replaced and kept for the next file it creates in the
// same folder. A page written and then replaced leaves its file behind; the
// next new file takes it over instead of a new one. On file systems that
// look long for a free inode after many were freed (ext4 without a journal
// passes over every recently freed one), that is what a page costs most.
// The spare keeps its bytes: a new file written over blocks the file system
// already holds costs a copy, where emptying it and filling it again costs
// freeing and finding every block once more. What the new file does not
// write over is cut off before anything can see it (OldTail.h).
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
#include <string_view>
#include <vector>

namespace win32::files {

struct Spare {
    std::filesystem::path host;  // where it is, on-disk spelling
    std::size_t rootLength = 0;  // of the drive's host folder in `host`
    // The file kept: only this very file, as it was kept, is taken over.
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
};

class SpareFiles {
public:
    // `host` spelled as the drive table spells host paths.
    bool isSpare(std::string_view host) const;
    bool isSpare(const std::string& host) const { return isSpare(std::string_view(host)); }
    bool isSpare(const std::filesystem::path& host) const { return isSpare(std::string_view(host.native())); }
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

// Opens the spare `spare` in folder `dirFd` as the new file `name` (renamed
// there when its name differs) with `flags` (an access mode and O_CLOEXEC).
// -1 when what has its name is no longer the file kept; it is then removed.
// `made` gets the status of the file opened: its size is that of the bytes
// still in it, which the caller cuts off past what it writes.
int takeOver(int dirFd, const Spare& spare, const std::string& name, int flags, struct stat& made);

// Removes a spare, opening its folder beneath the drive.
void removeSpare(const Spare& spare);

}  // namespace win32::files
