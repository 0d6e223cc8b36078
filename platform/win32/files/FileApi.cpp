// Files of the emulated machine: Windows paths through the drive table,
// Windows error codes, and the machine's clock on everything it writes.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

#include "platform/win32/FaultInjection.h"
#include "platform/win32/Machine.h"
#include "platform/win32/files/DriveTable.h"
#include "platform/win32/files/EntryFolder.h"
#include "platform/win32/files/FileFailure.h"
#include "platform/win32/files/FileMeta.h"
#include "platform/win32/files/FileObjects.h"
#include "platform/win32/files/ReplaceEntry.h"
#include "platform/win32/files/SpareFiles.h"
#include "platform/win32/kernel/Clock.h"
#include "platform/win32/kernel/CodePage.h"
#include "platform/win32/kernel32.h"

using namespace win32;
namespace fs = std::filesystem;

namespace win32 {

// Teardown runs in a fixed order while the descriptor is still open: the old bytes are settled,
// the write time is set, and the file is closed. The tail was also handed to the drive table, so
// its descriptor is set to -1 here; a number left in it could later belong to another file.
// Settling comes before the times because cutting a file changes its write time on the host.
FileObject::~FileObject() {
    if (fd < 0) return;
    if (tail) {
        files::settle(*tail);
        tail->fd = -1;
    }
    // Times given through SetFileTime stand. Otherwise the moment of the last write becomes both
    // access and write time, and the creation time is passed as null and so left alone.
    if (wrote && !timesSet) {
        // The file's last write is the machine's time of it, not the host's.
        files::setTimes(fd, nullptr, &lastWrite, &lastWrite);
    }
    ::close(fd);
}

}  // namespace win32

namespace {

Machine* current() { return Machine::current(); }

// Returns FALSE so that a caller can set the code and leave in one statement. With no current
// machine the code is dropped.
BOOL fail(DWORD code) {
    if (Machine* m = current()) m->setLastError(code);
    return FALSE;
}

// A path as the caller gave it, and where it leads on the host.
struct Target {
    std::u16string windows;
    // Empty for a null path and for one the drive table cannot place. It has to be tested before
    // use; a folder returned by folderFor proves it is set.
    std::optional<DriveTable::Resolved> resolved;
};

// A null path gives an empty target, so the call ends in an ordinary path error further on. With
// leaveUnnamed, which MoveFileExA passes, the look-up leaves a new file that still has its spare's
// name where it is.
Target resolveAnsi(Machine& m, LPCSTR path, bool leaveUnnamed = false) {
    Target t;
    if (path == nullptr) return t;
    t.windows = m.codePage().fromAnsi(path);
    t.resolved = m.drives().resolve(t.windows, leaveUnnamed);
    return t;
}

// Fails the call and tells the machine which file and why, for the error
// message the program's run-time error will carry.
BOOL failOn(Machine& m, DWORD code, const std::u16string& windowsPath, const std::string& hostPath,
            std::string reason) {
    FileFailure& f = m.lastFileFailure();
    // The serial grows with each recorded failure, so two identical failures in a row can be told
    // apart. The plain fail() sets the error code and leaves this record as it was.
    ++f.serial;
    f.code = code;
    f.windowsPath = windowsPath;
    f.hostPath = hostPath;
    f.reason = std::move(reason);
    return fail(code);
}

BOOL failOn(Machine& m, DWORD code, const Target& t, int err) {
    return failOn(m, code, t.windows, t.resolved ? t.resolved->host.string() : std::string(), std::strerror(err));
}

// Why the folder of a path is not there: the first part of the way that is
// missing, a file, or a link that leads nowhere.
std::pair<std::string, std::string> whyNoFolder(const fs::path& host) {
    // Walks from the parent folder up towards the root and remembers the highest part that is
    // missing. For /d/a/b/c.txt where /d exists and a does not, b and then a are found missing, /d
    // is a folder and ends the walk, and /d/a is reported.
    fs::path missing = host.parent_path();
    for (fs::path p = missing; !p.empty() && p != p.parent_path(); p = p.parent_path()) {
        struct stat st {};
        // lstat looks at the link itself. With stat, a link that leads nowhere would fail like a
        // missing folder and the message would give the wrong reason.
        if (::lstat(p.c_str(), &st) != 0) {
            missing = p;
            continue;
        }
        if (S_ISLNK(st.st_mode)) return {p.string(), "it is a symbolic link that leads nowhere"};
        if (!S_ISDIR(st.st_mode)) return {p.string(), "it is a file, not a folder"};
        break;
    }
    return {missing.string(), "the folder does not exist"};
}

// Picks between the two Windows codes: a missing folder or an unresolved path is
// ERROR_PATH_NOT_FOUND, a missing entry in an existing folder is ERROR_FILE_NOT_FOUND. It returns
// FALSE in both cases, so callers can return its result.
BOOL failMissing(Machine& m, const Target& t) {
    if (t.resolved && !t.resolved->parentExists) {
        auto [where, why] = whyNoFolder(t.resolved->host);
        return failOn(m, ERROR_PATH_NOT_FOUND, t.windows, where, std::move(why));
    }
    return failOn(m, t.resolved ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND, t, ENOENT);
}

// The error_code form does not throw on a failed look-up; such a path counts as no folder. A link
// to a folder counts as one.
bool isDirectory(const fs::path& p) {
    std::error_code ec;
    return fs::is_directory(p, ec);
}

// The folder a change lands in, or the call's failure: a path under no
// drive, a missing folder, a link on the way.
std::optional<files::EntryFolder> folderFor(Machine& m, const Target& t) {
    // When this function returns empty, the failure has been recorded already and the caller just
    // leaves. When it returns a folder, t.resolved is set and its parent exists, which the code
    // after each call relies on.
    if (!t.resolved) {
        failOn(m, ERROR_PATH_NOT_FOUND, t.windows, {}, "the path is not on any drive of this machine");
        return std::nullopt;
    }
    if (!t.resolved->parentExists) {
        failMissing(m, t);
        return std::nullopt;
    }
    int error = 0;
    std::string link;
    auto folder = files::EntryFolder::open(*t.resolved, error, &link);
    if (!folder) {
        // A link on the way gets its own message, naming the link when open() reported one and the
        // whole host path otherwise.
        if (error == ELOOP) {
            failOn(m, ERROR_ACCESS_DENIED, t.windows, link.empty() ? t.resolved->host.string() : link,
                   "a folder on the way is a symbolic link, and nothing is written through links");
        } else {
            failOn(m, files::errorFromErrno(error, true), t, error);
        }
        return std::nullopt;
    }
    return folder;
}

// Under the permission switch, a folder without its write bit refuses new
// and removed entries, and a file without it refuses changes, even to root.
bool deniedByPermissions(Machine& m, int folderFd, const struct stat* entry) {
    // The host does not hold root to the write bits, so they are tested by hand. Pass the entry's
    // status when its content is to change, and null when a name is added to or removed from the
    // folder. A folder with mode 0555 has no 0200 bit and is refused; if fstat fails, nothing is
    // refused here.
    if (!m.faults().permissionsBindRoot) return false;
    struct stat st {};
    if (entry != nullptr) return (entry->st_mode & S_IWUSR) == 0;
    return ::fstat(folderFd, &st) == 0 && (st.st_mode & S_IWUSR) == 0;
}

// The entry a change would act on, as the machine sees it: a spare file
// kept for reuse is no entry, and a name the folder index does not hold
// needs no second look.
bool entryStatus(Machine& m, const files::EntryFolder& folder, const Target& t, struct stat& st) {
    // Needs t.resolved to be set. Use st when the result is true: for a spare it may be filled in
    // although the answer is false.
    if (t.resolved->absent) return false;
    // The look-up took it already, through folders that the folder opened
    // beneath the drive shows hold no link.
    if (t.resolved->entryStatted) {
        st = t.resolved->entry;
        return !m.drives().spares().isSpare(t.resolved->host);
    }
    return folder.status(st) && !m.drives().spares().isSpare(t.resolved->host);
}

// Something other than a new file is to take the spare's name: it goes.
void dropSpareAt(Machine& m, const files::EntryFolder& folder, const Target& t) {
    // entryStatus hides a spare, but its file still occupies the name on disk: mkdirat would fail
    // on it, and after a rename the list would still call the new entry a spare. The record goes
    // first, then the file.
    if (!m.drives().spares().isSpare(t.resolved->host)) return;
    m.drives().spares().forget(t.resolved->host);
    ::unlinkat(folder.fd(), folder.name().c_str(), 0);
}

// Spares in a folder the machine moves or removes go first.
void dropSparesUnder(Machine& m, const fs::path& folder) {
    for (const files::Spare& s : m.drives().spares().takeUnder(folder)) files::removeSpare(s);
}

// A new file in `folder`: a spare kept there, taken over, or -1. Its bytes
// are cut off through the handle, which is then one that can write. It
// keeps the spare's name, `onDisk`, until it moves or a look-up comes.
int newFileFromSpare(Machine& m, const files::EntryFolder& folder, const Target& t, int flags, struct stat& made,
                     fs::path& onDisk) {
    // A result of -1 is no failure of the call; openForWriting then creates the file in the usual
    // way. A read-only handle could not cut the old bytes off, so it gets no spare.
    if ((flags & O_ACCMODE) == O_RDONLY) return -1;
    const auto spare = m.drives().spares().in(t.resolved->host.parent_path());
    if (!spare) return -1;
    // Struck from the list before it is taken over, so that isSpare does not hide a file that is
    // now the program's, and the same spare is not handed out twice.
    m.drives().spares().forget(spare->host);
    const std::string kept = spare->host.filename().string();
    const int fd = files::takeOver(folder.fd(), *spare, kept, flags, made);
    if (fd < 0) return -1;
    onDisk = spare->host;
    // If the names differ, the drive table is told both paths, along with the device and inode.
    // MoveFileExA uses these to check that the file on disk is still the one meant. When the spare
    // already has the wanted name, nothing is left to rename.
    if (kept != folder.name())
        m.drives().keepUnnamed({t.resolved->host, spare->host, spare->rootLength, made.st_dev, made.st_ino});
    return fd;
}

// The spare's bytes a handle's file still holds are cut off before the
// handle shows anything of it; false when that failed.
bool settled(FileObject& f) {
    // Reading, seeking, asking for the size or the times, and closing all pass through here first.
    // WriteFile does not: writing forward from the start simply covers the old bytes.
    if (!f.tail) return true;
    files::settle(*f.tail);
    return !f.tail->failed;
}

HANDLE invalid() { return INVALID_HANDLE_VALUE; }

// Times set on a file opened unchanged: the drive table's cache follows.
void keepTimesSet(FileObject& f, const std::int64_t* creation, const std::int64_t* lastWrite, bool creationKept) {
    Machine* m = current();
    if (m == nullptr) return;
    files::MetaCache& cache = m->drives().meta();
    // The cached entry can be carried over when the stamp is known and the times are all that
    // changed. After a write or a seek, or when the creation time was not stored, the entry is
    // dropped, and clearing knowsStamp makes later calls on this handle drop it too.
    if (!f.knowsStamp || f.wrote || !f.inOrder || (creation != nullptr && !creationKept)) {
        cache.forget(f.host.string());
        f.knowsStamp = false;
        return;
    }
    // The new stamp is the old one with its write time replaced if one was set. The cache gets
    // both, so it can move the entry from the status before the call to the status after it.
    files::Stamp after = f.stamp;
    if (lastWrite != nullptr) after.lastWriteNanos = files::lastWriteNanosOf(*lastWrite);
    files::StoredMeta set;
    if (creation != nullptr) {
        set.knowsCreation = set.hasCreation = true;
        set.creation = *creation;
    }
    cache.changed(f.host.string(), f.stamp, after, set);
    // A second SetFileTime on the same handle has to start from this state; with the old stamp it
    // would describe a status the file no longer has.
    f.stamp = after;
}

// Reasons the machine gives for refusing a change itself.
constexpr const char* kIsFolder = "it is a folder";
constexpr const char* kIsLink = "it is a symbolic link, and nothing is written through links";
constexpr const char* kIsReadOnly = "it is read-only";

// The descriptor belongs to the returned object from here on and is closed by its destructor, so
// no caller closes it on a later failure. Needs t.resolved to be set.
std::unique_ptr<FileObject> fileFor(int fd, const Target& t, bool canWrite) {
    auto f = std::make_unique<FileObject>();
    f->fd = fd;
    f->host = t.resolved->host;
    f->windowsPath = t.windows;
    f->canWrite = canWrite;
    return f;
}

HANDLE openForReading(Machine& m, const Target& t) {
    const DriveTable::Resolved& r = *t.resolved;
    if (!r.exists) {
        failMissing(m, t);
        return invalid();
    }
    // The host lets a folder be opened for reading, so it has to be refused here. The status from
    // the look-up is used when there is one, which saves a second stat.
    if (r.statted ? S_ISDIR(r.st.st_mode) : isDirectory(r.host)) {
        failOn(m, ERROR_ACCESS_DENIED, t.windows, r.host.string(), kIsFolder);
        return invalid();
    }
    // Reading may follow a link: only changes stay beneath the drive.
    const int fd = ::open(r.host.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        failOn(m, files::errorFromErrno(errno), t, errno);
        return invalid();
    }
    m.setLastError(ERROR_SUCCESS);
    return m.objects().add(fileFor(fd, t, false));
}

// All refusals come before the file is opened, because opening can already create or truncate it.
// The order is the folder, the kind of entry, the disposition, the write bits, and then the
// descriptor.
HANDLE openForWriting(Machine& m, const Target& t, DWORD access, DWORD disposition) {
    auto folder = folderFor(m, t);
    if (!folder) return invalid();
    const DriveTable::Resolved& r = *t.resolved;
    struct stat st {};
    const bool exists = entryStatus(m, *folder, t, st);
    const std::string host = r.host.string();
    if (exists && S_ISDIR(st.st_mode)) {
        failOn(m, ERROR_ACCESS_DENIED, t.windows, host, kIsFolder);
        return invalid();
    }
    if (exists && S_ISLNK(st.st_mode)) {
        failOn(m, ERROR_ACCESS_DENIED, t.windows, host, kIsLink);
        return invalid();
    }
    const bool read = (access & GENERIC_READ) != 0;
    const bool write = (access & GENERIC_WRITE) != 0;
    // O_NOFOLLOW covers the time between the status check and the open: if the entry has become a
    // link by then, openat fails instead of reaching the link's target.
    int flags = O_CLOEXEC | O_NOFOLLOW | (write ? (read ? O_RDWR : O_WRONLY) : O_RDONLY);
    bool truncates = false;
    switch (disposition) {
    case CREATE_NEW:
        if (exists) {
            failOn(m, ERROR_FILE_EXISTS, t.windows, host, "it exists already");
            return invalid();
        }
        // With O_EXCL the host itself refuses when the file has appeared since the check above.
        flags |= O_CREAT | O_EXCL;
        break;
    case CREATE_ALWAYS:
        flags |= O_CREAT | O_TRUNC;
        truncates = true;
        break;
    case OPEN_EXISTING:
        break;
    case OPEN_ALWAYS:
        flags |= O_CREAT;
        break;
    case TRUNCATE_EXISTING:
        flags |= O_TRUNC;
        truncates = true;
        break;
    default:
        fail(ERROR_INVALID_PARAMETER);
        return invalid();
    }
    // Has to come before the spare is tried. Otherwise opening a missing file with OPEN_EXISTING
    // could be answered with a fresh one.
    if (!exists && (disposition == OPEN_EXISTING || disposition == TRUNCATE_EXISTING)) {
        failMissing(m, t);
        return invalid();
    }
    // Mode 0444 has no 0200 bit, so the file counts as read-only, even for root, whom the host
    // would let through. Truncation counts as a change even if just read access was asked for,
    // while OPEN_ALWAYS with read access on such a file passes.
    if ((truncates || write) && exists && (st.st_mode & S_IWUSR) == 0) {
        failOn(m, ERROR_ACCESS_DENIED, t.windows, host, kIsReadOnly);
        return invalid();
    }
    // An existing file is judged by its own write bit. A new one is judged by the folder's, since
    // creating it adds a name there.
    if ((truncates || write || !exists) && deniedByPermissions(m, folder->fd(), exists ? &st : nullptr)) {
        failOn(m, ERROR_ACCESS_DENIED, t, EACCES);
        return invalid();
    }
    struct stat made {};
    fs::path onDisk = r.host;
    // A spare is tried when the entry does not exist. The creation flags are masked out because
    // the spare's file is already on disk, and O_CREAT with O_EXCL would refuse it.
    int fd = exists ? -1 : newFileFromSpare(m, *folder, t, flags & (O_ACCMODE | O_CLOEXEC), made, onDisk);
    const bool fromSpare = fd >= 0;
    if (fd < 0) fd = ::openat(folder->fd(), folder->name().c_str(), flags, 0644);
    if (fd < 0) {
        failOn(m, files::errorFromErrno(errno), t, errno);
        return invalid();
    }
    auto f = fileFor(fd, t, write);
    // The file may still be as long as the spare was. If the spare had 1000 bytes and the program
    // writes 300, the last 700 are old and must go before anyone sees them. The tail keeps the old
    // length, WriteFile keeps its written count up to date, and settled() has the rest cut off.
    if (fromSpare && made.st_size > 0) {
        f->tail = std::make_shared<files::OldTail>();
        f->tail->fd = fd;
        f->tail->host = onDisk;
        f->tail->size = made.st_size;
        f->tail->refuseCut = FaultInjection::take(m.faults().failCut);
        m.drives().tails().add(f->tail);
        made.st_size = 0;  // what the new file holds for the machine
    }
    FaultInjection::WriteFault& fault = m.faults().write;
    // Counts down over the files opened here. With fault.file at 3, the first two opens lower it
    // to 2 and 1, and the third reaches 0 and gets the fault. After that the test for > 0 keeps it
    // from firing again.
    if (fault.file > 0 && --fault.file == 0) {
        f->failAtByte = fault.atByte;
        f->failErrno = fault.error;
    }
    const std::int64_t now = m.clock().now();
    // The status was taken before the open, so it still describes an existing file unless the open
    // truncated it.
    if (exists) {
        f->knowsStamp = !truncates;
        f->stamp = files::Stamp::of(st);
    } else {
        // The cache may still hold an entry for an earlier file at this path, which must not be
        // taken for the new one.
        m.drives().meta().forget(host);
        f->made = files::initNewFile(fd, now);
        f->createdAt = now;
        // The status in `made` is filled in when a spare was taken over. After a plain openat it
        // is still all zeros and says nothing about the file.
        f->knowsStamp = fromSpare;
        f->stamp = files::Stamp::of(made);
        // A file that still has its spare's name is not in the folder under the wanted one, so the
        // folder index is not told of it yet.
        if (onDisk == r.host) m.drives().noteAdded(r.host, folder->fd());
    }
    // Creating or emptying a file counts as a write. The destructor then gives it the machine's
    // time even if WriteFile is never called.
    if (truncates || !exists) {
        f->wrote = true;
        f->lastWrite = now;
    }
    // The call succeeds either way. As on Windows, the last error tells the program whether
    // CREATE_ALWAYS or OPEN_ALWAYS found a file already there.
    m.setLastError(exists && (disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS) ? ERROR_ALREADY_EXISTS
                                                                                          : ERROR_SUCCESS);
    return m.objects().add(std::move(f));
}

HANDLE openFile(Machine& m, const Target& t, DWORD access, DWORD disposition) {
    if (!t.resolved) {
        failOn(m, ERROR_PATH_NOT_FOUND, t.windows, {}, "the path is not on any drive of this machine");
        return invalid();
    }
    // Any disposition other than OPEN_EXISTING can create or empty a file even with read access
    // alone, so it takes the path that goes through EntryFolder and refuses links.
    const bool changes = (access & GENERIC_WRITE) != 0 || disposition != OPEN_EXISTING;
    if (changes) return openForWriting(m, t, access, disposition);
    if (!t.resolved->parentExists) {
        failMissing(m, t);
        return invalid();
    }
    return openForReading(m, t);
}

// A null result covers both a missing machine and a handle that is no open file. A non-null one
// also proves that current() is not null, which WriteFile relies on when it uses the clock.
FileObject* fileOf(HANDLE h) {
    Machine* m = current();
    return m == nullptr ? nullptr : m->objects().get<FileObject>(h);
}

bool wildcardMatch(std::u16string_view pattern, std::u16string_view name) {
    // "*.*" matches names without a dot too.
    if (pattern == u"*.*") pattern = u"*";
    // Iterative match of * and ? without regard to letter case.
    std::size_t p = 0, n = 0, star = std::u16string_view::npos, mark = 0;
    // After a mismatch the last star takes in one more character and matching resumes behind it.
    // For a*bc against abbc, the star first covers nothing, b matches, and c fails against the
    // second b. The star then covers the first b, and bc matches the rest.
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == u'?' || foldCase(pattern[p]) == foldCase(name[n]))) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == u'*') {
            star = p++;
            mark = n;
        } else if (star != std::u16string_view::npos) {
            p = star + 1;
            n = ++mark;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == u'*') ++p;
    // With the name used up, whatever is left of the pattern besides stars needs a character that
    // is not there: abc* matches abc, but ab? does not match ab.
    return p == pattern.size();
}

// What the machine keeps of the file `host`, whose status is `st`: from the
// drive table's cache when it still holds, else read and kept there.
files::StoredMeta storedMeta(Machine& m, const fs::path& host, const struct stat& st, bool attributesOnly = false) {
    files::MetaCache& cache = m.drives().meta();
    const std::string key = host.string();
    files::StoredMeta meta;
    if (const files::StoredMeta* known = cache.find(key, st)) meta = *known;
    if (meta.knowsAttributes && (meta.knowsCreation || attributesOnly)) return meta;
    files::StoredMeta read = meta;
    // Marking the creation time as known keeps fillStored from fetching it. The mark is taken back
    // before the cache learns the entry; otherwise a creation time nobody read would later be
    // handed out as known.
    if (attributesOnly) read.knowsCreation = true;  // not asked for
    files::fillStored(host, read);
    if (attributesOnly && !meta.knowsCreation) read.knowsCreation = false;
    cache.learn(key, files::Stamp::of(st), read);
    return read;
}

void fillFromStatus(Machine& m, const fs::path& host, const struct stat& st, WIN32_FIND_DATAA& d) {
    // The zeros also end the name: at most MAX_PATH - 1 characters are copied into cFileName, so
    // its last byte stays 0. For anything but a regular file the size stays 0 as well.
    std::memset(&d, 0, sizeof d);
    const files::StoredMeta meta = storedMeta(m, host, st);
    const DWORD a = files::attributesFrom(meta, st);
    const files::FileTimes t = files::timesFrom(meta, st);
    d.dwFileAttributes = a;
    d.ftCreationTime = files::toFileTime(t.creation);
    d.ftLastAccessTime = files::toFileTime(t.lastAccess);
    d.ftLastWriteTime = files::toFileTime(t.lastWrite);
    if (S_ISREG(st.st_mode)) {
        const auto size = static_cast<std::uint64_t>(st.st_size);
        // Splits the size into two 32-bit halves. A file of 5368709120 bytes gives a high half of
        // 1 and a low half of 1073741824.
        d.nFileSizeLow = static_cast<DWORD>(size & 0xFFFFFFFFu);
        d.nFileSizeHigh = static_cast<DWORD>(size >> 32);
    }
    const std::string name = m.codePage().toAnsi(utf8ToUtf16(host.filename().string()));
    std::strncpy(d.cFileName, name.c_str(), MAX_PATH - 1);
}

bool fillFindData(Machine& m, const fs::path& host, WIN32_FIND_DATAA& d) {
    struct stat st {};
    // stat follows links, so a link is described by its target's status under its own name. A link
    // that leads nowhere gives false, and a wildcard search leaves it out.
    if (::stat(host.c_str(), &st) != 0) return false;
    fillFromStatus(m, host, st, d);
    return true;
}

}  // namespace

extern "C" {

DWORD GetLastError() {
    Machine* m = current();
    return m == nullptr ? ERROR_INVALID_HANDLE : static_cast<DWORD>(m->lastError());
}

void SetLastError(DWORD code) {
    if (Machine* m = current()) m->setLastError(code);
}

// Share mode, security, flags and template have no effect here; access and disposition alone
// decide how the file is opened.
HANDLE CreateFileA(LPCSTR path, DWORD access, DWORD /*share*/, LPVOID /*security*/, DWORD disposition, DWORD /*flags*/,
                   HANDLE /*templateFile*/) {
    Machine* m = current();
    if (m == nullptr) return INVALID_HANDLE_VALUE;
    return openFile(*m, resolveAnsi(*m, path), access, disposition);
}

BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD toRead, DWORD* read, LPVOID /*overlapped*/) {
    FileObject* f = fileOf(file);
    if (read != nullptr) *read = 0;
    if (f == nullptr) return fail(ERROR_INVALID_HANDLE);
    if (buffer == nullptr && toRead > 0) return fail(ERROR_INVALID_PARAMETER);
    // Without this, a new file made from a spare would show the spare's old bytes to a program
    // that reads it back.
    if (!settled(*f)) return fail(ERROR_READ_FAULT);
    std::size_t done = 0;
    // One read may return less than was asked for, so the loop goes on until the buffer is full or
    // the file ends. Reaching the end is a success with a smaller count, 0 at the very end.
    while (done < toRead) {
        const ssize_t n = ::read(f->fd, static_cast<char*>(buffer) + done, toRead - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail(ERROR_READ_FAULT);
        }
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    if (read != nullptr) *read = static_cast<DWORD>(done);
    return TRUE;
}

BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD toWrite, DWORD* written, LPVOID /*overlapped*/) {
    FileObject* f = fileOf(file);
    if (written != nullptr) *written = 0;
    if (f == nullptr) return fail(ERROR_INVALID_HANDLE);
    if (!f->canWrite) return fail(ERROR_ACCESS_DENIED);
    if (buffer == nullptr && toWrite > 0) return fail(ERROR_INVALID_PARAMETER);
    // The old bytes need not be cut before a write that goes forward, but once a cut has failed
    // the file can no longer be made right, and further writes are refused.
    if (f->tail && f->tail->failed) return fail(ERROR_WRITE_FAULT);
    std::size_t done = 0;
    std::size_t allowed = toWrite;
    // With failAtByte at 100, 80 bytes written so far and 50 to write, 20 are let through. The
    // next round then fails with the chosen errno, as a disk that fills up part way would. If the
    // limit lies beyond this write, allowed equals toWrite and the loop ends before the fault.
    if (f->failAtByte >= 0)
        allowed = static_cast<std::size_t>(std::clamp<std::int64_t>(f->failAtByte - f->written, 0, toWrite));
    while (done < toWrite) {
        if (done == allowed) errno = f->failErrno;
        const ssize_t n =
            done == allowed ? -1 : ::write(f->fd, static_cast<const char*>(buffer) + done, allowed - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            if (written != nullptr) *written = static_cast<DWORD>(done);
            // Bytes that did reach the file are counted even though the call fails, since the tail
            // needs to know how far the new content goes. Clearing inOrder keeps CloseHandle from
            // predicting the file's status.
            f->written += static_cast<std::int64_t>(done);
            if (f->tail) f->tail->written = f->written;
            f->inOrder = false;
            const int err = errno;
            return failOn(*current(), files::errorFromErrno(err), f->windowsPath, f->host.string(), std::strerror(err));
        }
        done += static_cast<std::size_t>(n);
    }
    f->written += static_cast<std::int64_t>(done);
    if (f->tail) f->tail->written = f->written;
    if (written != nullptr) *written = static_cast<DWORD>(done);
    f->wrote = true;
    f->lastWrite = current()->clock().now();
    return TRUE;
}

DWORD SetFilePointer(HANDLE file, LONG distance, LONG* distanceHigh, DWORD method) {
    FileObject* f = fileOf(file);
    if (f == nullptr) {
        fail(ERROR_INVALID_HANDLE);
        return 0xFFFFFFFFu;
    }
    // The cut relies on the new bytes lying in one run from the start, which a seek would break. A
    // seek from the end would also start from the spare's old length.
    if (!settled(*f)) {
        fail(ERROR_WRITE_FAULT);
        return 0xFFFFFFFFu;
    }
    // Without a high part the distance is a signed 32-bit number, so -10 moves back ten bytes.
    // With one, the low part goes through DWORD so that its sign does not spill into the upper
    // half: high 1 and low 0x80000000 give 6442450944, and high -1 with low -10 still gives -10.
    std::int64_t offset = distance;
    if (distanceHigh != nullptr)
        offset = static_cast<std::int64_t>((static_cast<std::uint64_t>(static_cast<DWORD>(*distanceHigh)) << 32) |
                                           static_cast<DWORD>(distance));
    const int whence = method == FILE_BEGIN ? SEEK_SET : method == FILE_CURRENT ? SEEK_CUR : SEEK_END;
    // From here on the count of bytes written need not equal the file's size, so CloseHandle must
    // not use it as one. This holds even if the seek fails.
    f->inOrder = false;
    const off_t pos = ::lseek(f->fd, static_cast<off_t>(offset), whence);
    if (pos < 0) {
        fail(ERROR_INVALID_PARAMETER);
        return 0xFFFFFFFFu;
    }
    if (distanceHigh != nullptr) *distanceHigh = static_cast<LONG>(static_cast<std::uint64_t>(pos) >> 32);
    return static_cast<DWORD>(static_cast<std::uint64_t>(pos) & 0xFFFFFFFFu);
}

DWORD GetFileSize(HANDLE file, DWORD* sizeHigh) {
    FileObject* f = fileOf(file);
    struct stat st {};
    // fstat would count the spare's bytes that are still in the file.
    if (f != nullptr && !settled(*f)) {
        fail(ERROR_WRITE_FAULT);
        return 0xFFFFFFFFu;
    }
    if (f == nullptr || ::fstat(f->fd, &st) != 0) {
        fail(ERROR_INVALID_HANDLE);
        return 0xFFFFFFFFu;
    }
    const auto size = static_cast<std::uint64_t>(st.st_size);
    if (sizeHigh != nullptr) *sizeHigh = static_cast<DWORD>(size >> 32);
    return static_cast<DWORD>(size & 0xFFFFFFFFu);
}

BOOL CloseHandle(HANDLE handle) {
    Machine* m = current();
    FileObject* f = m == nullptr ? nullptr : m->objects().get<FileObject>(handle);
    if (f == nullptr) return fail(ERROR_INVALID_HANDLE);
    if (!settled(*f)) {
        // What was written is not what the file holds: it was removed.
        m->drives().meta().forget(f->host.string());
        // The handle is gone although the call returns FALSE, so the program cannot close it a
        // second time.
        m->objects().remove(handle);
        return fail(ERROR_WRITE_FAULT);
    }
    // Each condition rules out a case in which the final status could not be worked out: the stamp
    // unknown, nothing written, times set by the program, or writes out of order. For a file
    // written with 300 and then 200 bytes, size 500 is kept, together with the write time the
    // destructor is about to set. This comes before the removal, after which f must not be used.
    if (f->made && f->knowsStamp && f->wrote && !f->timesSet && f->inOrder) {
        // A file made and written here: its status after the close is known.
        files::Stamp closed = f->stamp;
        closed.size = f->written;
        closed.lastWriteNanos = files::lastWriteNanosOf(f->lastWrite);
        m->drives().meta().learn(f->host.string(), closed, files::newFileMeta(f->createdAt));
    }
    m->objects().remove(handle);
    return TRUE;
}

BOOL GetFileTime(HANDLE file, FILETIME* creation, FILETIME* lastAccess, FILETIME* lastWrite) {
    FileObject* f = fileOf(file);
    if (f == nullptr) return fail(ERROR_INVALID_HANDLE);
    if (!settled(*f)) return fail(ERROR_WRITE_FAULT);
    files::FileTimes t;
    if (!files::timesOf(f->fd, t)) return fail(ERROR_ACCESS_DENIED);
    // Until the handle is closed, the host's own clock is on the written file, so the machine's
    // time is taken from the object instead.
    if (f->wrote && !f->timesSet) t.lastWrite = f->lastWrite;
    if (creation) *creation = files::toFileTime(t.creation);
    if (lastAccess) *lastAccess = files::toFileTime(t.lastAccess);
    if (lastWrite) *lastWrite = files::toFileTime(t.lastWrite);
    return TRUE;
}

BOOL SetFileTime(HANDLE file, const FILETIME* creation, const FILETIME* lastAccess, const FILETIME* lastWrite) {
    FileObject* f = fileOf(file);
    if (f == nullptr) return fail(ERROR_INVALID_HANDLE);
    if (!f->canWrite) return fail(ERROR_ACCESS_DENIED);
    if (!settled(*f)) return fail(ERROR_WRITE_FAULT);
    std::int64_t c = 0, a = 0, w = 0;
    if (creation) c = files::fromFileTime(*creation);
    if (lastAccess) a = files::fromFileTime(*lastAccess);
    if (lastWrite) {
        w = files::fromFileTime(*lastWrite);
    } else if (f->wrote) {
        // Keep the machine's write time when only the other times are set.
        w = f->lastWrite;
    }
    const bool writeTime = lastWrite != nullptr || f->wrote;
    bool creationKept = false;
    if (!files::setTimes(f->fd, creation ? &c : nullptr, lastAccess ? &a : nullptr, writeTime ? &w : nullptr,
                         &creationKept)) {
        // Some of the times may have been changed before the failure, so neither the stamp nor the
        // cached entry can be relied on.
        f->knowsStamp = false;
        Machine* m = current();
        if (m != nullptr) m->drives().meta().forget(f->host.string());
        return fail(ERROR_ACCESS_DENIED);
    }
    // Tells the destructor to leave the times alone, and makes GetFileTime report those on the
    // file.
    f->timesSet = true;
    keepTimesSet(*f, creation ? &c : nullptr, writeTime ? &w : nullptr, creationKept);
    return TRUE;
}

HFILE _lopen(LPCSTR path, int mode) {
    Machine* m = current();
    if (m == nullptr) return HFILE_ERROR;
    const Target t = resolveAnsi(*m, path);
    DWORD access = GENERIC_READ;
    // The low two bits choose the access; 0 and the unused value 3 both mean reading. The share
    // bits above them are ignored, and OPEN_EXISTING means a missing file is not created.
    switch (mode & 3) {
    case OF_WRITE:
        access = GENERIC_WRITE;
        break;
    case OF_READWRITE:
        access = GENERIC_READ | GENERIC_WRITE;
        break;
    default:
        break;
    }
    const HANDLE h = openFile(*m, t, access, OPEN_EXISTING);
    return h == INVALID_HANDLE_VALUE ? HFILE_ERROR : static_cast<HFILE>(h);
}

// File handles of both kinds come from the same table, so CloseHandle does the work. The result is
// turned round: 0 means success here.
HFILE _lclose(HFILE file) { return CloseHandle(static_cast<HANDLE>(file)) ? 0 : HFILE_ERROR; }

HANDLE FindFirstFileA(LPCSTR pattern, WIN32_FIND_DATAA* data) {
    Machine* m = current();
    if (m == nullptr || pattern == nullptr || data == nullptr) return INVALID_HANDLE_VALUE;
    const std::u16string wide = m->codePage().fromAnsi(pattern);
    const std::size_t slash = wide.find_last_of(u"\\/");
    if (slash == std::u16string::npos) {
        fail(ERROR_PATH_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    const std::u16string namePattern = wide.substr(slash + 1);
    auto found = std::make_unique<FindObject>();
    if (namePattern.find_first_of(u"*?") == std::u16string::npos) {
        const auto r = m->drives().resolve(wide);
        WIN32_FIND_DATAA d;
        // A name without wildcards is looked up directly, without reading the folder. The file is
        // asked for its status here if the look-up did not bring one along; otherwise the block
        // below fills the data from that.
        if (!r || !r->exists || namePattern.empty() || !(r->statted || fillFindData(*m, r->host, d))) {
            fail(r && r->parentExists ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND);
            return INVALID_HANDLE_VALUE;
        }
        if (r->statted) fillFromStatus(*m, r->host, r->st, d);
        found->matches.push_back(d);
    } else {
        const auto folder = m->drives().resolve(wide.substr(0, slash + 1));
        if (!folder || !folder->exists || !isDirectory(folder->host)) {
            fail(ERROR_PATH_NOT_FOUND);
            return INVALID_HANDLE_VALUE;
        }
        std::error_code ec;
        // All matches are collected now and FindNextFileA walks the finished list, so a program
        // may delete or rename files while it goes through them. An error while reading the folder
        // ends the listing with what was found so far.
        for (fs::directory_iterator it(folder->host, ec), end; !ec && it != end; it.increment(ec)) {
            if (!wildcardMatch(namePattern, utf8ToUtf16(it->path().filename().string()))) continue;
            // A spare stands for no file the program knows of; listing it would bring back a name
            // that has been moved away.
            if (m->drives().spares().isSpare(it->path())) continue;
            WIN32_FIND_DATAA d;
            if (fillFindData(*m, it->path(), d)) found->matches.push_back(d);
        }
        if (found->matches.empty()) {
            fail(ERROR_FILE_NOT_FOUND);
            return INVALID_HANDLE_VALUE;
        }
    }
    *data = found->matches[0];
    // The first match has just been handed out. Both branches above leave at least one.
    found->next = 1;
    return m->objects().add(std::move(found));
}

// At the end of the list the call keeps failing with the same code; the handle stays open until
// FindClose.
BOOL FindNextFileA(HANDLE find, WIN32_FIND_DATAA* data) {
    Machine* m = current();
    FindObject* f = m == nullptr ? nullptr : m->objects().get<FindObject>(find);
    if (f == nullptr || data == nullptr) return fail(ERROR_INVALID_HANDLE);
    if (f->next >= f->matches.size()) return fail(18 /* ERROR_NO_MORE_FILES */);
    *data = f->matches[f->next++];
    return TRUE;
}

BOOL FindClose(HANDLE find) {
    Machine* m = current();
    if (m == nullptr || m->objects().get<FindObject>(find) == nullptr) return fail(ERROR_INVALID_HANDLE);
    m->objects().remove(find);
    return TRUE;
}

DWORD GetFileAttributesA(LPCSTR path) {
    Machine* m = current();
    if (m == nullptr) return INVALID_FILE_ATTRIBUTES;
    const Target t = resolveAnsi(*m, path);
    if (!t.resolved || !t.resolved->exists) {
        failMissing(*m, t);
        return INVALID_FILE_ATTRIBUTES;
    }
    if (!t.resolved->statted) return files::attributesOf(t.resolved->host);
    const DriveTable::Resolved& r = *t.resolved;
    // Asks for the attributes alone, which spares reading the creation time when the cache does
    // not have it.
    return files::attributesFrom(storedMeta(*m, r.host, r.st, true), r.st);
}

BOOL SetFileAttributesA(LPCSTR path, DWORD attributes) {
    Machine* m = current();
    if (m == nullptr) return FALSE;
    const Target t = resolveAnsi(*m, path);
    auto folder = folderFor(*m, t);
    if (!folder) return FALSE;
    struct stat st {};
    if (!entryStatus(*m, *folder, t, st)) return failMissing(*m, t);
    if (S_ISLNK(st.st_mode)) return failOn(*m, ERROR_ACCESS_DENIED, t.windows, t.resolved->host.string(), kIsLink);
    // Attributes carried over that the file has already cost no change.
    if (files::hasAttributes(storedMeta(*m, t.resolved->host, st, true), st, attributes)) return TRUE;
    // The change goes through a descriptor, and opening for reading is enough for that, so a
    // read-only file can have the attribute taken off again. O_NONBLOCK keeps the open from
    // waiting on a pipe.
    const int fd = ::openat(folder->fd(), folder->name().c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return failOn(*m, ERROR_ACCESS_DENIED, t, errno);
    // Forgotten before the change, so that no old entry stays behind if the change fails half way.
    m->drives().meta().forget(t.resolved->host.string());
    const bool ok = files::setAttributes(fd, attributes);
    // close() may overwrite errno, so the reason is saved first.
    const int err = errno;
    ::close(fd);
    return ok ? TRUE : failOn(*m, ERROR_ACCESS_DENIED, t, err);
}

BOOL DeleteFileA(LPCSTR path) {
    Machine* m = current();
    if (m == nullptr) return FALSE;
    const Target t = resolveAnsi(*m, path);
    if (t.resolved && !t.resolved->parentExists) return failMissing(*m, t);
    auto folder = folderFor(*m, t);
    if (!folder) return FALSE;
    // A link is an entry of its own: deleting it leaves its target alone.
    struct stat st {};
    if (!entryStatus(*m, *folder, t, st)) return failMissing(*m, t);
    const std::string host = t.resolved->host.string();
    if (S_ISDIR(st.st_mode)) return failOn(*m, ERROR_ACCESS_DENIED, t.windows, host, kIsFolder);
    // On the host, deleting depends on the folder's write bit and not on the file's, so the
    // refusal Windows gives for a read-only file has to be made here.
    if (S_ISREG(st.st_mode) && (st.st_mode & S_IWUSR) == 0)
        return failOn(*m, ERROR_ACCESS_DENIED, t.windows, host, kIsReadOnly);
    if (deniedByPermissions(*m, folder->fd(), nullptr)) return failOn(*m, ERROR_ACCESS_DENIED, t, EACCES);
    if (::unlinkat(folder->fd(), folder->name().c_str(), 0) != 0)
        return failOn(*m, files::errorFromErrno(errno), t, errno);
    m->drives().meta().forget(host);
    m->drives().noteRemoved(t.resolved->host, folder->fd());
    return TRUE;
}

BOOL MoveFileExA(LPCSTR from, LPCSTR to, DWORD flags) {
    Machine* m = current();
    if (m == nullptr) return FALSE;
    // A new file that still has its spare's name moves from there.
    Target src = resolveAnsi(*m, from, true);
    Target dst = resolveAnsi(*m, to, true);
    std::optional<DriveTable::Unnamed> unnamed;
    if (const DriveTable::Unnamed* u = m->drives().unnamed()) {
        // A program that writes a new file and then moves it over the real one is served with a
        // single rename. If the file is OLD.TMP on disk, NEW.TMP to the program and is moved to
        // DATA.DAT, then OLD.TMP is renamed straight to DATA.DAT. In other cases the file gets its
        // proper name first, and both paths are resolved again because the disk has changed since
        // the look-up.
        if (src.resolved && dst.resolved && src.resolved->host == u->named && dst.resolved->host != u->named) {
            unnamed = *u;
        } else {
            m->drives().nameUnnamed();
            src = resolveAnsi(*m, from);
            dst = resolveAnsi(*m, to);
        }
    }
    if (src.resolved && !src.resolved->parentExists) return failMissing(*m, src);
    auto srcFolder = folderFor(*m, src);
    if (!srcFolder) return FALSE;
    const std::string srcName = unnamed ? unnamed->onDisk.filename().string() : srcFolder->name();
    const fs::path srcHost = unnamed ? unnamed->onDisk : src.resolved->host;
    struct stat moved {};
    if (unnamed) {
        // srcFolder serves for the on-disk name too, since a spare is taken from the folder the
        // new file belongs in. If the device or inode differs, another file has that name now, and
        // the record is dropped rather than moving the wrong file.
        if (::fstatat(srcFolder->fd(), srcName.c_str(), &moved, AT_SYMLINK_NOFOLLOW) != 0 ||
            moved.st_dev != unnamed->device || moved.st_ino != unnamed->inode) {
            m->drives().forgetUnnamed();
            return failMissing(*m, src);
        }
    } else if (!entryStatus(*m, *srcFolder, src, moved)) {
        return failMissing(*m, src);
    }
    auto dstFolder = folderFor(*m, dst);
    if (!dstFolder) return FALSE;
    const std::string host = dst.resolved->host.string();
    struct stat st {};
    const bool replaces = entryStatus(*m, *dstFolder, dst, st);
    if (replaces) {
        if (!(flags & MOVEFILE_REPLACE_EXISTING))
            return failOn(*m, ERROR_ALREADY_EXISTS, dst.windows, host, "it exists already");
        // A link in the way is replaced itself; its target is not touched.
        if (S_ISDIR(st.st_mode)) return failOn(*m, ERROR_ACCESS_DENIED, dst.windows, host, kIsFolder);
        if (S_ISREG(st.st_mode) && (st.st_mode & S_IWUSR) == 0)
            return failOn(*m, ERROR_ACCESS_DENIED, dst.windows, host, kIsReadOnly);
    }
    // A move takes a name out of one folder and puts one into the other, so both must allow it.
    if (deniedByPermissions(*m, srcFolder->fd(), nullptr)) return failOn(*m, ERROR_ACCESS_DENIED, src, EACCES);
    if (deniedByPermissions(*m, dstFolder->fd(), nullptr)) return failOn(*m, ERROR_ACCESS_DENIED, dst, EACCES);
    // A file in the way is swapped out and removed. The same entry under
    // another spelling, or another link to the same file, is a plain rename,
    // as is a folder moved (onto a file it fails as it always did).
    const bool swap = replaces && !S_ISDIR(moved.st_mode) && (st.st_ino != moved.st_ino || st.st_dev != moved.st_dev);
    dropSpareAt(*m, *dstFolder, dst);
    // Spares are recorded by path, and the paths beneath the folder stop being true once it moves.
    if (S_ISDIR(moved.st_mode)) dropSparesUnder(*m, src.resolved->host);
    int err = 0;
    bool kept = false;
    if (swap) {
        // The file replaced becomes the folder's spare when it is one the
        // machine could have made itself.
        const bool keep = files::fitsAsSpare(st, moved, dst.resolved->host);
        err = files::replaceEntry(srcFolder->fd(), srcName.c_str(), dstFolder->fd(), dstFolder->name().c_str(), keep,
                                  kept);
    } else if (::renameat(srcFolder->fd(), srcName.c_str(), dstFolder->fd(), dstFolder->name().c_str()) != 0) {
        err = errno;
    }
    if (err != 0) return failOn(*m, files::errorFromErrno(err), dst, err);
    // Done after the rename has succeeded; after a failed move the record is still there and the
    // file can get its name later.
    if (unnamed) m->drives().forgetUnnamed();
    if (S_ISDIR(moved.st_mode)) {
        // Folders kept open at or beneath the one moved are reached by name again.
        m->drives().folders().forgetUnder(src.resolved->host.string());
        // Entries under the old path describe files that are no longer there, and entries under
        // the new one may date from an earlier folder of that name. For a single file, the entry
        // is carried over to the new path instead.
        m->drives().meta().forgetUnder(src.resolved->host.string());
        m->drives().meta().forgetUnder(host);
    } else {
        m->drives().meta().moved(src.resolved->host.string(), host);
    }
    if (kept) {
        // After the swap, the replaced file lies under the name the source had on disk. Moving
        // NEW.TMP over DATA.DAT leaves the old DATA.DAT as NEW.TMP, so the spare has the source's
        // path but the replaced file's device, inode and size. keep() may hand back a spare it
        // pushed out, which is then removed from disk.
        files::Spare spare{srcHost, src.resolved->rootLength, st.st_dev, st.st_ino, st.st_size};
        if (auto displaced = m->drives().spares().keep(std::move(spare))) files::removeSpare(*displaced);
    }
    m->drives().noteRenamed(srcHost, dst.resolved->host, srcFolder->fd(), dstFolder->fd());
    return TRUE;
}

BOOL CreateDirectoryA(LPCSTR path, LPVOID /*security*/) {
    Machine* m = current();
    if (m == nullptr) return FALSE;
    const Target t = resolveAnsi(*m, path);
    if (t.resolved && t.resolved->exists)
        return failOn(*m, ERROR_ALREADY_EXISTS, t.windows, t.resolved->host.string(), "it exists already");
    auto folder = folderFor(*m, t);
    if (!folder) return FALSE;
    dropSpareAt(*m, *folder, t);
    struct stat st {};
    // Has to follow dropSpareAt, or a spare of that name would count as an existing entry. A link
    // is not followed here, so even one that leads nowhere is reported as already there.
    if (folder->status(st))
        return failOn(*m, ERROR_ALREADY_EXISTS, t.windows, t.resolved->host.string(), "it exists already");
    if (deniedByPermissions(*m, folder->fd(), nullptr)) return failOn(*m, ERROR_ACCESS_DENIED, t, EACCES);
    if (::mkdirat(folder->fd(), folder->name().c_str(), 0755) != 0)
        return failOn(*m, files::errorFromErrno(errno, true), t, errno);
    m->drives().noteAdded(t.resolved->host, folder->fd());
    return TRUE;
}

BOOL RemoveDirectoryA(LPCSTR path) {
    Machine* m = current();
    if (m == nullptr) return FALSE;
    const Target t = resolveAnsi(*m, path);
    if (!t.resolved || !t.resolved->exists) return failOn(*m, ERROR_PATH_NOT_FOUND, t, ENOENT);
    auto folder = folderFor(*m, t);
    if (!folder) return FALSE;
    if (deniedByPermissions(*m, folder->fd(), nullptr)) return failOn(*m, ERROR_ACCESS_DENIED, t, EACCES);
    // The program sees a folder holding just a spare as empty, but the host would refuse to remove
    // it.
    dropSparesUnder(*m, t.resolved->host);
    // AT_REMOVEDIR makes the host refuse files, links and folders that are not empty, so no check
    // of the kind of entry is needed before it.
    if (::unlinkat(folder->fd(), folder->name().c_str(), AT_REMOVEDIR) != 0)
        return failOn(*m, files::errorFromErrno(errno), t, errno);
    // A cached descriptor would still refer to the removed folder if a new one were made under the
    // same name.
    m->drives().folders().forgetUnder(t.resolved->host.string());
    m->drives().meta().forgetUnder(t.resolved->host.string());
    m->drives().noteRemoved(t.resolved->host, folder->fd());
    return TRUE;
}

}  // extern "C"
