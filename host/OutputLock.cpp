/*
 * Keeps two runs out of the same folder by holding a non-blocking flock on the folder's own
 * descriptor. OutputLock locks a folder that exists; FolderLock finds or makes an entry below an
 * open parent, locks it, and remembers its device and inode so that stillThere can later compare
 * them with what the path leads to. In both classes the open descriptor is the lock, and the
 * destructor gives it up by closing it.
 */
#include "host/OutputLock.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace host {

namespace {

constexpr char kInUse[] = "another folivex run is writing into it";

// Folds ASCII letters only, whatever the locale; other bytes pass unchanged.
char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool sameIgnoringCase(const char* a, const std::string& b) {
    std::size_t i = 0;
    for (; a[i] != '\0' && i < b.size(); ++i)
        if (upper(a[i]) != upper(b[i])) return false;
    // Both names must end together: "DCIM2" against "DCIM" leaves the loop at index 4 with '2'
    // still unread, so it is no match.
    return a[i] == '\0' && i == b.size();
}

// The entry of the folder `dirFd` named `name` in another letter case, or `name`.
std::string spelledOnDisk(int dirFd, const std::string& name) {
    struct stat st {};
    // The exact spelling wins over any other, and a symbolic link of that name counts as the entry
    // itself.
    if (::fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) return name;
    // closedir closes the descriptor it was given, so the listing needs one of its own; opening
    // "." also gives it a separate read position. When this fails, the name is used as asked for.
    const int own = ::openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (own < 0) return name;
    DIR* dir = ::fdopendir(own);
    if (dir == nullptr) {
        ::close(own);
        return name;
    }
    std::string found = name;
    while (const dirent* e = ::readdir(dir)) {
        if (sameIgnoringCase(e->d_name, name)) {
            found = e->d_name;
            break;
        }
    }
    ::closedir(dir);
    return found;
}

}  // namespace

std::string folderReason(int error) {
    switch (error) {
    case ELOOP:
        // take passes ELOOP on purpose for a link, even where the system reported ENOTDIR.
        return "it is a symbolic link; pages are not written through links";
    case ENOTDIR:
        return "it is a file, not a folder";
    default:
        return std::strerror(error);
    }
}

OutputLock::~OutputLock() {
    if (fd_ >= 0) ::close(fd_);
}

win32::Result<void> OutputLock::take(const std::filesystem::path& dir) {
    // Success here does not look at dir, so one object serves one folder for its whole life.
    if (fd_ >= 0) return {};
    // A lock on the folder's own descriptor writes nothing into it, and it
    // belongs to the inode, so every path that leads to the folder meets it.
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return win32::Failure{std::strerror(errno)};
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Saved first, because close may change errno.
        const int err = errno;
        ::close(fd);
        return win32::Failure{err == EWOULDBLOCK ? kInUse : std::strerror(err)};
    }
    // Set only once the lock is held, so held() never reports a folder that is merely open.
    fd_ = fd;
    return {};
}

FolderLock::~FolderLock() {
    if (fd_ >= 0) ::close(fd_);
}

// The members' initial values leave fd_ at -1, so the assignment finds nothing to close.
FolderLock::FolderLock(FolderLock&& other) noexcept { *this = std::move(other); }

FolderLock& FolderLock::operator=(FolderLock&& other) noexcept {
    if (this == &other) return *this;
    if (fd_ >= 0) ::close(fd_);
    // The source is left with -1, so its destructor does not close the descriptor, and with it the
    // lock, that now belongs here.
    fd_ = std::exchange(other.fd_, -1);
    path_ = std::move(other.path_);
    name_ = std::move(other.name_);
    device_ = other.device_;
    inode_ = other.inode_;
    return *this;
}

win32::Result<FolderLock> FolderLock::take(int parentFd, const std::string& name, const std::filesystem::path& shown) {
    // Each failure below returns through this object's destructor, which closes the descriptor if
    // one was opened.
    FolderLock lock;
    lock.name_ = spelledOnDisk(parentFd, name);
    // Messages and stillThere use the spelling on disk: "out/DCIM" becomes "out/dcim" when that is
    // the entry found.
    lock.path_ = shown.parent_path() / lock.name_;
    const auto fail = [&](const std::string& why) {
        return win32::Failure{"cannot use the folder " + lock.path_.string() + ": " + why};
    };
    // mkdirat makes nothing through a link: on one it fails with EEXIST,
    // and the open below says what is there.
    if (::mkdirat(parentFd, lock.name_.c_str(), 0777) != 0 && errno != EEXIST) return fail(folderReason(errno));
    lock.fd_ = ::openat(parentFd, lock.name_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (lock.fd_ < 0) {
        const int err = errno;
        struct stat st {};
        // With O_DIRECTORY and O_NOFOLLOW together, a link can come back as ENOTDIR, the same as a
        // plain file; looking at the entry itself tells them apart.
        if (err == ENOTDIR && ::fstatat(parentFd, lock.name_.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISLNK(st.st_mode))
            return fail(folderReason(ELOOP));
        return fail(folderReason(err));
    }
    if (::flock(lock.fd_, LOCK_EX | LOCK_NB) != 0) return fail(errno == EWOULDBLOCK ? kInUse : std::strerror(errno));
    struct stat st {};
    if (::fstat(lock.fd_, &st) != 0) return fail(std::strerror(errno));
    lock.device_ = st.st_dev;
    lock.inode_ = st.st_ino;
    return lock;
}

win32::Result<void> FolderLock::stillThere() const {
    struct stat st {};
    // Asks by path, since the descriptor stays valid wherever the folder is moved. lstat shows a
    // link put in its place instead of following it.
    if (::lstat(path_.c_str(), &st) != 0) {
        if (errno == ENOENT || errno == ENOTDIR) return win32::Failure{"was removed or moved away"};
        return win32::Failure{std::string("can no longer be reached: ") + folderReason(errno)};
    }
    if (S_ISLNK(st.st_mode)) return win32::Failure{"was replaced by a symbolic link"};
    if (!S_ISDIR(st.st_mode)) return win32::Failure{"was replaced by a file"};
    // An inode number is unique only within its device, so both have to match.
    if (st.st_dev != device_ || st.st_ino != inode_) return win32::Failure{"was replaced by another folder"};
    return {};
}

}  // namespace host
