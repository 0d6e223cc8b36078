#include "platform/win32/files/EntryFolder.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace win32::files {

namespace {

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

// One component at a time, for kernels without openat2.
int walk(int root, const std::vector<std::string>& parts, std::size_t count, int& error) {
    int fd = ::dup(root);
    for (std::size_t i = 0; i < count && fd >= 0; ++i) {
        struct stat st {};
        if (::fstatat(fd, parts[i].c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode)) {
            ::close(fd);
            error = ELOOP;
            return -1;
        }
        const int next = ::openat(fd, parts[i].c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0) error = errno;
        ::close(fd);
        fd = next;
    }
    return fd;
}

int openBeneath(int root, const std::vector<std::string>& parts, std::size_t count, int& error) {
    if (count == 0) return ::dup(root);
    std::string relative;
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0) relative += '/';
        relative += parts[i];
    }
    open_how how{};
    how.flags = O_PATH | O_DIRECTORY | O_CLOEXEC;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
    const long fd = ::syscall(SYS_openat2, root, relative.c_str(), &how, sizeof how);
    if (fd >= 0) return static_cast<int>(fd);
    if (errno == ENOSYS || errno == EPERM) return walk(root, parts, count, error);
    error = errno;
    return -1;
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
        return EntryFolder(fd, mounted.filename().string());
    }
    const std::vector<std::string> parts = split(host.substr(entry.rootLength));
    const int rootFd = entry.rootFd >= 0 ? entry.rootFd : ::open(root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (rootFd < 0) {
        error = errno;
        return std::nullopt;
    }
    const int fd = openBeneath(rootFd, parts, parts.size() - 1, error);
    if (rootFd != entry.rootFd) ::close(rootFd);
    if (fd < 0) {
        if (error == ELOOP && link != nullptr) *link = firstLink(root, parts);
        return std::nullopt;
    }
    return EntryFolder(fd, parts.back());
}

EntryFolder::EntryFolder(EntryFolder&& other) noexcept : fd_(other.fd_), name_(std::move(other.name_)) {
    other.fd_ = -1;
}

EntryFolder::~EntryFolder() {
    if (fd_ >= 0) ::close(fd_);
}

bool EntryFolder::status(struct stat& st) const { return ::fstatat(fd_, name_.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0; }

}  // namespace win32::files
