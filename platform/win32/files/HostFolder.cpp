#include "platform/win32/files/HostFolder.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <stdio.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/win32/files/WindowsPath.h"
#include "platform/win32/kernel/CodePage.h"

namespace win32::files {

namespace {

std::int64_t nanosOf(const struct timespec& ts) {
    return static_cast<std::int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

std::u16string folded(std::u16string_view name) {
    std::u16string f(name);
    for (auto& c : f) c = foldCase(c);
    return f;
}

std::u16string folded(const std::string& onDisk) { return folded(utf8ToUtf16(onDisk)); }

// One component at a time, for kernels without openat2: a link or ".." on
// the way is refused, as openat2 refuses them.
int walk(int root, const std::string& relative, int& error) {
    int fd = ::dup(root);
    if (fd < 0) error = errno;
    std::size_t at = 0;
    while (at < relative.size() && fd >= 0) {
        const std::size_t slash = relative.find('/', at);
        const std::size_t end = slash == std::string::npos ? relative.size() : slash;
        const std::string part = relative.substr(at, end - at);
        at = end + 1;
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            ::close(fd);
            error = EXDEV;
            return -1;
        }
        const int next = ::openat(fd, part.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0) {
            error = errno;
            // O_NOFOLLOW | O_PATH opens a link itself; O_DIRECTORY then says
            // ENOTDIR: tell a link apart for the caller.
            struct stat st {};
            if (error == ENOTDIR && ::fstatat(fd, part.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode))
                error = ELOOP;
        }
        ::close(fd);
        fd = next;
    }
    return fd;
}

// The extended attributes the machine gives every file it makes, and
// nothing else: a file another program marked keeps its marks to itself.
bool onlyTheMachinesAttributes(const std::string& host) {
    char names[128];
    const ssize_t n = ::llistxattr(host.c_str(), names, sizeof names);
    if (n <= 0) return false;
    int ours = 0;
    for (ssize_t at = 0; at < n;) {
        const char* name = names + at;
        if (std::strcmp(name, "user.folivex.attributes") != 0 && std::strcmp(name, "user.folivex.created") != 0)
            return false;
        ++ours;
        at += static_cast<ssize_t>(std::strlen(name)) + 1;
    }
    return ours == 2;
}

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

}  // namespace

int openBeneath(int root, const std::string& relative, int& error, bool withoutOpenat2) {
    // No way beneath a folder climbs out of one on the way, whichever walk
    // is taken.
    for (std::size_t at = 0; at <= relative.size();) {
        const std::size_t end = std::min(relative.find('/', at), relative.size());
        if (relative.compare(at, end - at, "..") == 0) {
            error = EXDEV;
            return -1;
        }
        at = end + 1;
    }
    if (relative.empty()) {
        const int fd = ::dup(root);
        if (fd < 0) error = errno;
        return fd;
    }
    if (withoutOpenat2) return walk(root, relative, error);
    open_how how{};
    how.flags = O_PATH | O_DIRECTORY | O_CLOEXEC;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
    const long fd = ::syscall(SYS_openat2, root, relative.c_str(), &how, sizeof how);
    if (fd >= 0) return static_cast<int>(fd);
    if (errno == ENOSYS || errno == EPERM) return walk(root, relative, error);
    error = errno;
    return -1;
}

bool HostFolder::Spare::is(const struct stat& st) const {
    return S_ISREG(st.st_mode) && st.st_nlink == 1 && st.st_dev == device && st.st_ino == inode &&
           nanosOf(st.st_ctim) == changedNanos && st.st_uid == owner && st.st_gid == group && st.st_size == size;
}

Stamp Stamp::of(const struct stat& st) {
    return Stamp{st.st_dev, st.st_ino, st.st_size, nanosOf(st.st_mtim), st.st_mode};
}

HostFolder::HostFolder(std::string host, int rootFd, std::string relative, const FolderOptions& options)
    : host_(std::move(host)), rootFd_(rootFd), relative_(std::move(relative)), options_(options) {}

HostFolder::~HostFolder() {
    dropSpare();
    if (fd_ >= 0) ::close(fd_);
}

int HostFolder::fd(int& error) {
    // The drive's own folder is its descriptor, which follows the folder
    // wherever it goes, as a copy of it would.
    if (relative_.empty()) {
        if (rootFd_ < 0) error = EBADF;
        return rootFd_;
    }
    if (fd_ >= 0 && stretch_ == options_.stretch) return fd_;
    if (fd_ >= 0) ::close(fd_);
    fd_ = openBeneath(rootFd_, relative_, error, options_.walkWithoutOpenat2);
    stretch_ = options_.stretch;
    return fd_;
}

bool HostFolder::stat(const std::string& name, struct stat& st) {
    int error = 0;
    const int dir = fd(error);
    if (dir < 0 || isSpare(name) || ::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
    showWritten(name, st);
    return true;
}

bool OpenTail::settle() {
    if (cut || fd < 0) return !failed;
    cut = true;
    failed = written < spareSize && (refuseCut || ::ftruncate(fd, written) != 0);
    return !failed;
}

void HostFolder::keepTail(const std::string& name, std::shared_ptr<OpenTail> tail) { tails_[name] = tail; }

void HostFolder::showWritten(const std::string& name, struct stat& st) const {
    const auto it = tails_.find(name);
    if (it == tails_.end()) return;
    const std::shared_ptr<OpenTail> tail = it->second.lock();
    if (tail && !tail->cut && S_ISREG(st.st_mode) && st.st_size == std::max<off_t>(tail->spareSize, tail->written))
        st.st_size = tail->written;
}

void HostFolder::settle(const std::string& name) {
    const auto it = tails_.find(name);
    if (it == tails_.end()) return;
    if (const std::shared_ptr<OpenTail> tail = it->second.lock()) tail->settle();
    tails_.erase(it);
}

std::int64_t HostFolder::mtime() {
    int error = 0;
    struct stat st {};
    const int dir = fd(error);
    return dir >= 0 && ::fstat(dir, &st) == 0 ? nanosOf(st.st_mtim) : -1;
}

void HostFolder::readIndex(std::int64_t mtime) {
    names_.clear();
    indexed_ = true;
    indexMtime_ = mtime;
    int error = 0;
    const int dir = fd(error);
    const int listing = dir < 0 ? -1 : ::openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* d = listing < 0 ? nullptr : ::fdopendir(listing);
    if (d == nullptr) {
        if (listing >= 0) ::close(listing);
        return;
    }
    while (const dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        if (name != "." && name != "..") names_.emplace(folded(name), name);
    }
    ::closedir(d);
}

std::optional<std::string> HostFolder::spelling(std::u16string_view name) {
    const std::int64_t now = mtime();
    if (!indexed_ || now != indexMtime_) readIndex(now);
    const auto it = names_.find(folded(name));
    if (it == names_.end() || isSpare(it->second)) return std::nullopt;
    return it->second;
}

std::vector<std::string> HostFolder::list() {
    readIndex(mtime());
    std::vector<std::string> names;
    for (const auto& [key, name] : names_)
        if (!isSpare(name)) names.push_back(name);
    return names;
}

void HostFolder::added(const std::string& name) {
    if (indexed_) names_.insert_or_assign(folded(name), name);
}

void HostFolder::removed(const std::string& name) {
    remembered_.erase(name);
    if (indexed_) names_.erase(folded(name));
}

void HostFolder::restamp() {
    if (indexed_) indexMtime_ = mtime();
}

int HostFolder::create(const std::string& name, int access, struct stat& made, int& error) {
    const int dir = fd(error);
    if (dir < 0) return -1;
    if (isSpare(name)) dropSpare();
    int file = spare_ ? takeSpare(name, access, made) : -1;
    if (file < 0) {
        file = ::openat(dir, name.c_str(), access | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (file < 0 || ::fstat(file, &made) != 0) {
            error = errno;
            if (file >= 0) ::close(file);
            restamp();
            return -1;
        }
    }
    remembered_.erase(name);
    added(name);
    restamp();
    return file;
}

int HostFolder::takeSpare(const std::string& name, int access, struct stat& made) {
    const Spare spare = *spare_;
    spare_.reset();
    int error = 0;
    const int dir = fd(error);
    // The spare's name may be anyone's by now: opened so that nothing can
    // block, and used only when the descriptor shows the very file kept.
    const int file = ::openat(dir, spare.name.c_str(), access | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (file < 0) {
        removed(spare.name);
        return -1;
    }
    const bool same = ::fstat(file, &made) == 0 && spare.is(made);
    if (!same) {
        // Not ours any more: whatever has the name stays as it is.
        ::close(file);
        removed(spare.name);
        return -1;
    }
    // Moved only onto a free name; its bytes are cut off later (OpenTail).
    struct stat named {};
    const bool ok =
        (spare.name == name || ::renameat2(dir, spare.name.c_str(), dir, name.c_str(), RENAME_NOREPLACE) == 0) &&
        ::fstatat(dir, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && sameFile(named, made);
    if (!ok) {
        ::close(file);
        struct stat left {};
        if (::fstatat(dir, spare.name.c_str(), &left, AT_SYMLINK_NOFOLLOW) == 0 && sameFile(left, made))
            ::unlinkat(dir, spare.name.c_str(), 0);
        removed(spare.name);
        return -1;
    }
    if (spare.name != name) removed(spare.name);
    // O_NONBLOCK stays: writes to a plain file never wait for it.
    return file;
}

int HostFolder::createOver(const std::string& name, int access, const struct stat& replaced, struct stat& made,
                           int& error) {
    const std::string beside = name + ".~new";
    const int file = create(beside, access, made, error);
    if (file < 0) return -1;
    // A spare taken over is emptied here: it takes the replaced file's name
    // at once.
    if (made.st_size > 0 && (::ftruncate(file, 0) != 0 || ::fstat(file, &made) != 0)) {
        error = errno;
        ::close(file);
        remove(beside);
        return -1;
    }
    error = move(beside, *this, name, made, &replaced);
    if (error != 0) {
        ::close(file);
        remove(beside);
        return -1;
    }
    return file;
}

void HostFolder::keepSpare(const std::string& name, const struct stat& replaced) {
    dropSpare();
    spare_ = Spare{name,
                   replaced.st_dev,
                   replaced.st_ino,
                   replaced.st_uid,
                   replaced.st_gid,
                   replaced.st_size,
                   nanosOf(replaced.st_ctim)};
}

void HostFolder::dropSpare() {
    if (!spare_) return;
    const Spare spare = *spare_;
    spare_.reset();
    int error = 0;
    const int dir = fd(error);
    struct stat st {};
    // Only the very file kept goes, never one put at its name since.
    if (dir >= 0 && ::fstatat(dir, spare.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && spare.is(st))
        ::unlinkat(dir, spare.name.c_str(), 0);
    removed(spare.name);
    restamp();
}

int HostFolder::move(const std::string& name, HostFolder& to, const std::string& toName, const struct stat& moved,
                     const struct stat* replaced) {
    int error = 0;
    const int from = fd(error);
    const int into = from < 0 ? -1 : to.fd(error);
    if (into < 0) return error;
    if (to.isSpare(toName)) to.dropSpare();
    settle(name);
    to.settle(toName);
    // What arrived is checked to be what was looked at: an entry someone put
    // at `name` since goes back where it was, and nothing moved stays moved.
    const auto arrived = [&] {
        struct stat st {};
        return ::fstatat(into, toName.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && sameFile(st, moved);
    };
    // A file in the way is swapped out, so that its name never goes
    // missing, and then removed: a rename over a file makes some file
    // systems (ext4) write the new file out at once and free the old one's
    // blocks in the caller, while a page written and soon replaced need
    // never reach the disk. The same file under another name, or a folder
    // moved, is a plain rename.
    const bool swap = replaced != nullptr && !S_ISDIR(moved.st_mode) && !sameFile(*replaced, moved);
    if (swap && ::renameat2(from, name.c_str(), into, toName.c_str(), RENAME_EXCHANGE) == 0) {
        if (!arrived()) {
            ::renameat2(from, name.c_str(), into, toName.c_str(), RENAME_EXCHANGE);
            return ESTALE;
        }
        // The replaced entry is now at `name`: checked as the spare is.
        struct stat out {};
        const bool same = ::fstatat(from, name.c_str(), &out, AT_SYMLINK_NOFOLLOW) == 0 && sameFile(out, *replaced);
        const bool keep = same && options_.keepSpares && S_ISREG(out.st_mode) && out.st_nlink == 1 &&
                          out.st_uid == moved.st_uid && out.st_gid == moved.st_gid &&
                          (out.st_mode & 07777) == (moved.st_mode & 07777) && onlyTheMachinesAttributes(pathOf(name));
        if (keep) {
            keepSpare(name, out);
        } else if (::unlinkat(from, name.c_str(), 0) != 0) {
            // The replaced entry cannot go (the folder's permissions): swap
            // back and let the plain rename say what stands in the way.
            if (::renameat2(from, name.c_str(), into, toName.c_str(), RENAME_EXCHANGE) != 0) return errno;
            if (::renameat(from, name.c_str(), into, toName.c_str()) != 0) return errno;
        }
    } else if (swap && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) {
        return errno;
    } else {
        const bool free = replaced == nullptr;
        // Onto a free name nothing can have taken meanwhile unseen.
        if (free ? ::renameat2(from, name.c_str(), into, toName.c_str(), RENAME_NOREPLACE) != 0
                 : ::renameat(from, name.c_str(), into, toName.c_str()) != 0)
            return errno;
        if (!arrived()) {
            if (free) ::renameat2(into, toName.c_str(), from, name.c_str(), RENAME_NOREPLACE);
            return ESTALE;
        }
    }
    auto it = remembered_.find(name);
    std::optional<Remembered> carried;
    if (it != remembered_.end()) carried = it->second;
    if (!isSpare(name)) removed(name);
    to.remembered_.erase(toName);
    if (carried) to.remembered_.insert_or_assign(toName, *carried);
    to.added(toName);
    restamp();
    if (&to != this) to.restamp();
    return 0;
}

int HostFolder::remove(const std::string& name, int flags) {
    int error = 0;
    const int dir = fd(error);
    if (dir < 0) return error;
    tails_.erase(name);
    if (::unlinkat(dir, name.c_str(), flags) != 0) return errno;
    removed(name);
    restamp();
    return 0;
}

int HostFolder::makeFolder(const std::string& name) {
    int error = 0;
    const int dir = fd(error);
    if (dir < 0) return error;
    if (isSpare(name)) dropSpare();
    if (::mkdirat(dir, name.c_str(), 0755) != 0) return errno;
    added(name);
    restamp();
    return 0;
}

StoredMeta* HostFolder::remembered(const std::string& name, const struct stat& st) {
    auto it = remembered_.find(name);
    if (it == remembered_.end()) return nullptr;
    if (!(it->second.stamp == Stamp::of(st))) {
        remembered_.erase(it);
        return nullptr;
    }
    return &it->second.meta;
}

void HostFolder::remember(const std::string& name, const Stamp& stamp, const StoredMeta& meta) {
    constexpr std::size_t kMaxFiles = 64;  // a page, the one before, their temporaries
    auto it = remembered_.find(name);
    if (it == remembered_.end() || !(it->second.stamp == stamp)) {
        if (it == remembered_.end() && remembered_.size() >= kMaxFiles) remembered_.clear();
        remembered_.insert_or_assign(name, Remembered{stamp, meta});
        return;
    }
    StoredMeta& kept = it->second.meta;
    if (meta.knowsAttributes) {
        kept.knowsAttributes = true;
        kept.hasAttributes = meta.hasAttributes;
        kept.attributes = meta.attributes;
    }
    if (meta.knowsCreation) {
        kept.knowsCreation = true;
        kept.hasCreation = meta.hasCreation;
        kept.creation = meta.creation;
    }
}

void HostFolder::changed(const std::string& name, const Stamp& before, const Stamp& after, const StoredMeta& meta) {
    auto it = remembered_.find(name);
    if (it != remembered_.end() && it->second.stamp == before) it->second.stamp = after;
    remember(name, after, meta);
}

void HostFolder::forget(const std::string& name) { remembered_.erase(name); }

}  // namespace win32::files
