#include "host/PageFolders.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>

#include "host/Volumes.h"
#include "platform/win32/files/WriteBeside.h"

namespace host {

namespace fs = std::filesystem;

namespace {

using win32::files::kTemporarySuffix;

// Only `name` is folded, so `upper` must already be in upper case. Both must end together: "dcim"
// equals "DCIM", "DCIM2" does not.
bool equalsAsciiFold(const char* name, const char* upper) {
    for (; *name != '\0' && *upper != '\0'; ++name, ++upper) {
        const char c = (*name >= 'a' && *name <= 'z') ? static_cast<char>(*name - 'a' + 'A') : *name;
        if (c != *upper) return false;
    }
    return *name == '\0' && *upper == '\0';
}

std::string upperCase(std::string s) {
    for (char& c : s) c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    return s;
}

// The name must be longer than the suffix, so a file called just ".~new" does not match.
bool endsWith(const char* name, const char* suffix) {
    const std::size_t n = std::strlen(name);
    const std::size_t k = std::strlen(suffix);
    return n > k && std::memcmp(name + n - k, suffix, k) == 0;
}

// Calls visit(folder, name, type) for each entry of the folder `dirFd`,
// reading it through a descriptor of its own so that no other reader's
// place in it moves. getdents64 instead of readdir: readdir may allocate,
// which a signal handler must not.
template <class Visit>
void forEachEntry(int dirFd, Visit visit) {
    const int own = ::openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (own < 0) return;
    alignas(struct dirent64) char buffer[2048];
    for (;;) {
        const ssize_t got = ::getdents64(own, buffer, sizeof buffer);
        // Zero is the end of the folder and a negative value an error; either ends the walk
        // without a report.
        if (got <= 0) break;
        for (ssize_t at = 0; at < got;) {
            // Records vary in length, so d_reclen leads to the next one. The name points into the
            // buffer and is good only until visit returns.
            const auto* entry = reinterpret_cast<const struct dirent64*>(buffer + at);
            at += entry->d_reclen;
            visit(own, entry->d_name, entry->d_type);
        }
    }
    ::close(own);
}

// Opens the sub-folder `name`, never through a link.
int openFolder(int dirFd, const char* name) {
    return ::openat(dirFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// Some file systems report no entry type, so DT_UNKNOWN is let through and openFolder decides, as
// it fails on anything but a real folder. The descriptor given to visit is closed right after it
// and must not be kept.
template <class Visit>
void forEachSubfolder(int dirFd, bool (*matches)(const char*), Visit visit) {
    forEachEntry(dirFd, [&](int own, const char* name, unsigned char type) {
        if (type != DT_DIR && type != DT_UNKNOWN) return;
        if (!matches(name)) return;
        const int fd = openFolder(own, name);
        if (fd < 0) return;
        visit(fd);
        ::close(fd);
    });
}

// When the folder gives no type, the file is asked itself, without following a link, so a link to
// a regular file does not count.
bool isRegularFile(int dirFd, const char* name, unsigned char type) {
    if (type != DT_UNKNOWN) return type == DT_REG;
    struct stat st {};
    return ::fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode);
}

// A file is counted only once unlinkat has succeeded; one that cannot be removed is passed over.
int removeInMediaFolder(int mediaFd) {
    int removed = 0;
    forEachEntry(mediaFd, [&](int own, const char* name, unsigned char type) {
        if (endsWith(name, kTemporarySuffix) && isRegularFile(own, name, type) && ::unlinkat(own, name, 0) == 0)
            ++removed;
    });
    return removed;
}

int removeBeneathAppFolder(int appFd) {
    int removed = 0;
    forEachSubfolder(appFd, isDcimName, [&](int dcimFd) {
        forEachSubfolder(dcimFd, isVolumeMediaName, [&](int mediaFd) {
            // A folder another run holds (reached here through a mount) has
            // its live temporaries, not left-overs; the lock goes with the descriptor.
            if (::flock(mediaFd, LOCK_EX | LOCK_NB) != 0) return;
            removed += removeInMediaFolder(mediaFd);
        });
    });
    return removed;
}

// The link itself is looked at, not its target. A path that is absent or cannot be read counts as
// no link.
bool isLink(const fs::path& p) {
    std::error_code ec;
    return fs::is_symlink(fs::symlink_status(p, ec));
}

// The entries of `dir` that `matches`, as found on disk.
template <class Visit>
void forEachNamed(const fs::path& dir, const std::function<bool(const char*)>& matches, Visit visit) {
    // A folder that is missing or cannot be read sets the error code, and nothing is visited.
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        if (matches(it->path().filename().c_str())) visit(it->path());
}

// The entry of `dir` named `name` in any letter case, the exact spelling
// first; `dir / name` when there is none.
fs::path spelledOnDisk(const fs::path& dir, const std::string& name) {
    std::error_code ec;
    // symlink_status makes a link count as present even when its target is gone.
    if (fs::exists(fs::symlink_status(dir / name, ec))) return dir / name;
    std::optional<fs::path> found;
    const std::string upper = upperCase(name);
    forEachNamed(
        dir, [&](const char* entry) { return equalsAsciiFold(entry, upper.c_str()); },
        [&](const fs::path& p) {
            // Where several other spellings exist, the first in directory order is taken, and that
            // order is not fixed.
            if (!found) found = p;
        });
    return found.value_or(dir / name);
}

}  // namespace

bool isDcimName(const char* name) { return equalsAsciiFold(name, "DCIM"); }
bool isMediaName(const char* name) { return equalsAsciiFold(name, "100MEDIA"); }

bool isVolumeMediaName(const char* name) {
    // A name shorter than three characters fails at its terminating zero, so nothing past its end
    // is read. "101media" passes, "099MEDIA" does not.
    if (name[0] < '1' || name[0] > '9') return false;
    for (int i = 1; i < 3; ++i)
        if (name[i] < '0' || name[i] > '9') return false;
    return equalsAsciiFold(name + 3, "MEDIA");
}

fs::path volumeMediaFolder(const fs::path& outDir, std::size_t index) {
    return spelledOnDisk(spelledOnDisk(outDir, "DCIM"), volumeFolderName(index));
}

std::optional<fs::path> linkedPageFolder(const fs::path& outDir, std::size_t volumes) {
    // Zero means a run without volumes, which still writes into the first folder.
    const std::size_t folders = std::max<std::size_t>(volumes, 1);
    std::optional<fs::path> found;
    forEachNamed(outDir, isDcimName, [&](const fs::path& dcim) {
        if (found) return;
        if (isLink(dcim)) {
            found = dcim;
            return;
        }
        // Every spelling of each folder the run writes into, as the machine
        // would take any of them.
        for (std::size_t k = 0; k < folders && !found; ++k) {
            const std::string name = volumeFolderName(k);
            forEachNamed(
                dcim, [&](const char* entry) { return equalsAsciiFold(entry, name.c_str()); },
                [&](const fs::path& media) {
                    if (!found && isLink(media)) found = media;
                });
        }
    });
    return found;
}

int removePageTemporaries(int outFd) { return removeBeneathAppFolder(outFd); }

int removeTemporariesIn(int mediaFd) { return removeInMediaFolder(mediaFd); }

}  // namespace host
