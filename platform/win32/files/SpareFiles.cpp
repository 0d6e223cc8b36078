/*
 * Keeps the list of spares in memory and does the work on disk apart from it: the SpareFiles
 * methods search and edit the vector alone, while fitsAsSpare, takeOver and removeSpare touch
 * files and know nothing of the list. A replaced file is judged by fitsAsSpare, entered with keep,
 * found again with in and opened with takeOver. As neither side calls the other, the caller keeps
 * them in step: what keep or takeUnder returns is still on disk until it goes to removeSpare, and
 * takeOver leaves the list entry for forget.
 */
#include "platform/win32/files/SpareFiles.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "platform/win32/files/DriveTable.h"
#include "platform/win32/files/EntryFolder.h"

namespace win32::files {

namespace fs = std::filesystem;

namespace {

// The '/' test keeps a mere common prefix out: "/a/bc" is not beneath "/a/b", "/a/b/c" is. A path
// equal to the folder gives false.
bool beneath(const fs::path& host, const fs::path& folder) {
    const std::string h = host.string(), f = folder.string();
    return h.size() > f.size() && h.compare(0, f.size(), f) == 0 && h[f.size()] == '/';
}

// The extended attributes the machine gives every file it makes, and
// nothing else: a file another program marked keeps its marks to itself.
bool onlyTheMachinesAttributes(const fs::path& host) {
    char names[128];
    const ssize_t n = ::llistxattr(host.c_str(), names, sizeof names);
    // Covers a failed call too, such as a list longer than the buffer, so a file with many marks
    // counts as unfit.
    if (n <= 0) return false;
    int ours = 0;
    for (ssize_t at = 0; at < n;) {
        const char* name = names + at;
        if (std::strcmp(name, "user.folivex.attributes") != 0 && std::strcmp(name, "user.folivex.created") != 0)
            return false;
        ++ours;
        // The names lie one after another, each ended by a NUL: 23 + 1 bytes, then 20 + 1.
        at += static_cast<ssize_t>(std::strlen(name)) + 1;
    }
    return ours == 2;
}

}  // namespace

bool SpareFiles::isSpare(std::string_view host) const {
    return std::any_of(spares_.begin(), spares_.end(), [&](const Spare& s) { return s.host.native() == host; });
}

// Hands out a copy; the spare stays listed.
std::optional<Spare> SpareFiles::in(const fs::path& folder) const {
    for (const Spare& s : spares_)
        if (s.host.parent_path() == folder) return s;
    return std::nullopt;
}

std::optional<Spare> SpareFiles::keep(Spare spare) {
    std::optional<Spare> displaced;
    for (Spare& s : spares_) {
        if (s.host.parent_path() == spare.host.parent_path()) {
            displaced = std::move(s);
            s = std::move(spare);
            return displaced;
        }
    }
    spares_.push_back(std::move(spare));
    return displaced;
}

void SpareFiles::forget(const fs::path& host) {
    std::erase_if(spares_, [&](const Spare& s) { return s.host == host; });
}

std::vector<Spare> SpareFiles::takeUnder(const fs::path& folder) {
    std::vector<Spare> taken;
    std::erase_if(spares_, [&](Spare& s) {
        if (!beneath(s.host, folder)) return false;
        taken.push_back(std::move(s));
        return true;
    });
    return taken;
}

bool fitsAsSpare(const struct stat& replaced, const struct stat& newFile, const fs::path& host) {
    return S_ISREG(replaced.st_mode) && replaced.st_nlink == 1 && replaced.st_uid == newFile.st_uid &&
           replaced.st_gid == newFile.st_gid && (replaced.st_mode & 07777) == (newFile.st_mode & 07777) &&
           onlyTheMachinesAttributes(host);
}

int takeOver(int dirFd, const Spare& spare, const std::string& name, int flags, struct stat& made) {
    const std::string kept = spare.host.filename().string();
    // A rename onto its own name would fail under RENAME_NOREPLACE, so equal names skip it. If
    // `name` has come into being meanwhile, that entry stays and the spare is given up.
    if (kept != name && ::renameat2(dirFd, kept.c_str(), dirFd, name.c_str(), RENAME_NOREPLACE) != 0) {
        ::unlinkat(dirFd, kept.c_str(), 0);
        return -1;
    }
    // Never a link, a second name, a pipe (a plain file does not mind the
    // flag that keeps a pipe from blocking the open) or another file that
    // someone may have put in its place since.
    const int fd = ::openat(dirFd, name.c_str(), flags | O_NOFOLLOW | O_NONBLOCK);
    // The status is read from the open descriptor, not the name, so what is checked is the very
    // file returned.
    if (fd >= 0 && ::fstat(fd, &made) == 0 && S_ISREG(made.st_mode) && made.st_nlink == 1 &&
        made.st_dev == spare.device && made.st_ino == spare.inode && made.st_size == spare.size)
        return fd;
    if (fd >= 0) ::close(fd);
    ::unlinkat(dirFd, name.c_str(), 0);
    return -1;
}

void removeSpare(const Spare& spare) {
    DriveTable::Resolved where;
    where.host = spare.host;
    where.rootLength = spare.rootLength;
    int error = 0;
    if (auto folder = EntryFolder::open(where, error)) ::unlinkat(folder->fd(), folder->name().c_str(), 0);
}

}  // namespace win32::files
