/*
 * Opens folders beneath a root descriptor and keeps the descriptors by host path for reuse. A kept
 * descriptor is served only if it was opened in the current stretch; otherwise the folder is
 * opened again through openBeneath. That tries openat2, where the kernel checks the whole path in
 * one call, and falls back to a walk by component. The cache owns what it keeps and closes a
 * descriptor when its entry goes.
 */
#include "platform/win32/files/FolderCache.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

namespace win32::files {

namespace {

// One component at a time, for kernels without openat2.
int walk(int root, const std::string& relative, int& error) {
    int fd = ::dup(root);
    std::size_t at = 0;
    while (at < relative.size() && fd >= 0) {
        const std::size_t slash = relative.find('/', at);
        const std::size_t end = slash == std::string::npos ? relative.size() : slash;
        const std::string part = relative.substr(at, end - at);
        at = end + 1;
        // Doubled or trailing slashes leave empty parts: a//b opens a, then b.
        if (part.empty()) continue;
        struct stat st {};
        // Checked first so that a link yields ELOOP, as with openat2; the openat below would
        // report ENOTDIR. Its O_NOFOLLOW still refuses a link that appears in between.
        if (::fstatat(fd, part.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode)) {
            ::close(fd);
            error = ELOOP;
            return -1;
        }
        const int next = ::openat(fd, part.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0) error = errno;
        ::close(fd);
        fd = next;
    }
    return fd;
}

bool beneath(const std::string& path, const std::string& folder) {
    // The next character must be a slash, so /a/bc doesn't count as beneath /a/b.
    return path.size() >= folder.size() && path.compare(0, folder.size(), folder) == 0 &&
           (path.size() == folder.size() || path[folder.size()] == '/');
}

}  // namespace

int openBeneath(int root, const std::string& relative, int& error) {
    if (relative.empty()) {
        const int fd = ::dup(root);
        if (fd < 0) error = errno;
        return fd;
    }
    open_how how{};
    how.flags = O_PATH | O_DIRECTORY | O_CLOEXEC;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
    const long fd = ::syscall(SYS_openat2, root, relative.c_str(), &how, sizeof how);
    if (fd >= 0) return static_cast<int>(fd);
    if (errno == ENOSYS || errno == EPERM) return walk(root, relative, error);
    error = errno;
    return -1;
}

FolderCache::~FolderCache() { clear(); }

int FolderCache::open(int rootFd, const std::string& host, const std::string& relative, int& error) {
    auto it = kept_.find(host);
    if (it != kept_.end() && it->second.stretch == stretch_) return it->second.fd;
    if (it != kept_.end()) {
        ::close(it->second.fd);
        kept_.erase(it);
    }
    const int fd = openBeneath(rootFd, relative, error);
    if (fd < 0) return -1;
    // Making room closes all kept descriptors, including ones returned earlier, so a caller must
    // be done with one before opening another folder.
    if (kept_.size() >= kMaxFolders) clear();
    kept_.emplace(host, Kept{fd, stretch_});
    return fd;
}

void FolderCache::forgetUnder(const std::string& host) {
    std::erase_if(kept_, [&](const auto& entry) {
        if (!beneath(entry.first, host)) return false;
        ::close(entry.second.fd);
        return true;
    });
}

void FolderCache::clear() {
    for (auto& [host, kept] : kept_) ::close(kept.fd);
    kept_.clear();
}

}  // namespace win32::files
