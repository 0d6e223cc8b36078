/*
 * Opens the folder that holds a resolved entry and pairs its descriptor with the entry's name, so
 * callers can act through the *at calls without walking the path again. The host path is split at
 * the mount's root: the part below is opened starting from the root's descriptor, while the mount
 * point itself is reached through its parent. Whether the object closes the descriptor depends on
 * where it came from.
 */
#include "platform/win32/files/EntryFolder.h"

#include "platform/win32/files/FolderCache.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace win32::files {

namespace {

// Empty parts are dropped, so "/a//b" gives "a" and "b".
std::vector<std::string> split(const std::string& relative) {
    std::vector<std::string> parts;
    std::size_t at = 0;
    while (at < relative.size()) {
        const std::size_t slash = relative.find('/', at);
        const std::size_t end = slash == std::string::npos ? relative.size() : slash;
        if (end > at) parts.push_back(relative.substr(at, end - at));
        at = end + 1;
    }
    return parts;
}

// The first component on the way that is a symbolic link.
std::string firstLink(const std::string& root, const std::vector<std::string>& parts) {
    std::string path = root;
    for (const std::string& part : parts) {
        path += '/';
        path += part;
        struct stat st {};
        if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) return path;
    }
    return {};
}

}  // namespace

// On failure `error` holds the errno value; `link` is written only for ELOOP.
std::optional<EntryFolder> EntryFolder::open(const DriveTable::Resolved& entry, int& error, std::string* link) {
    const std::string host = entry.host.string();
    const std::string root = host.substr(0, entry.rootLength);
    if (host.size() <= entry.rootLength + 1) {
        // The mount point itself: its folder is the host's, the user's choice.
        const std::filesystem::path mounted(root);
        const int fd = ::open(mounted.parent_path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) {
            error = errno;
            return std::nullopt;
        }
        return EntryFolder(fd, mounted.filename().string(), true);
    }
    const std::size_t slash = host.rfind('/');
    const std::string folder = host.substr(0, slash);
    // With the root "/srv/c" and "/srv/c/Docs/a.txt" the slash is at 11, giving the 4 characters
    // "Docs"; for an entry right in the root it is empty.
    const std::string relative =
        slash > entry.rootLength ? host.substr(entry.rootLength + 1, slash - entry.rootLength - 1) : std::string();
    std::string name = host.substr(slash + 1);
    if (entry.folders != nullptr && entry.rootFd >= 0) {
        const int fd = entry.folders->open(entry.rootFd, folder, relative, error);
        // This descriptor belongs to the folder cache, so it is marked as not owned and stays
        // open.
        if (fd >= 0) return EntryFolder(fd, std::move(name), false);
    } else {
        const int rootFd = entry.rootFd >= 0 ? entry.rootFd : ::open(root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (rootFd < 0) {
            error = errno;
            return std::nullopt;
        }
        const int fd = openBeneath(rootFd, relative, error);
        // Closes the root only if it was opened here; the table keeps its own.
        if (rootFd != entry.rootFd) ::close(rootFd);
        if (fd >= 0) return EntryFolder(fd, std::move(name), true);
    }
    if (error == ELOOP && link != nullptr) *link = firstLink(root, split(host.substr(entry.rootLength)));
    return std::nullopt;
}

EntryFolder::EntryFolder(EntryFolder&& other) noexcept
    : fd_(other.fd_), name_(std::move(other.name_)), owned_(other.owned_) {
    // Keeps the moved-from object's destructor from closing the descriptor a second time.
    other.fd_ = -1;
}

EntryFolder::~EntryFolder() {
    if (owned_ && fd_ >= 0) ::close(fd_);
}

// Looks at the entry itself, not at a link's target, so nameUnnamed compares the inode of what
// really has the name.
bool EntryFolder::status(struct stat& st) const { return ::fstatat(fd_, name_.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0; }

}  // namespace win32::files
