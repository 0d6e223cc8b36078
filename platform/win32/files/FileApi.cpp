// Open files of the emulated machine: Windows paths through the drive table,
// Windows error codes, and the machine's clock on everything it writes.
// Each call resolves its path, checks what the caller may do, and hands the
// change to the path's host folder. A write only ever goes into a file made
// new by the open: one that was there before is never written through.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/win32/FaultInjection.h"
#include "platform/win32/Machine.h"
#include "platform/win32/files/FileCalls.h"
#include "platform/win32/files/FileFailure.h"
#include "platform/win32/files/FileMeta.h"
#include "platform/win32/files/FileObjects.h"
#include "platform/win32/kernel/Clock.h"
#include "platform/win32/kernel32.h"

using namespace win32;
using namespace win32::files;

namespace win32 {

FileObject::~FileObject() {
    if (fd < 0) return;
    // The cut comes before the times are set, since shortening a file makes the host stamp it with
    // its own time. A failure has no one to go to here; CloseHandle settles beforehand in order to
    // report it.
    if (tail) tail->settle();
    if (wrote && !timesSet) {
        // The file's last write is the machine's time of it, not the host's.
        setTimes(fd, nullptr, &lastWrite, &lastWrite);
    }
    ::close(fd);
}

}  // namespace win32

namespace {

Machine* current() { return Machine::current(); }

HANDLE invalid() { return INVALID_HANDLE_VALUE; }

// Takes over `fd`, which the object closes when it is destroyed. The folder is noted by host path
// and not by pointer, because the drive table may drop it while the file is open. A file opened
// without a folder, such as one reached through a link on the way, leaves `folderHost` empty.
std::unique_ptr<FileObject> fileFor(int fd, const Target& t, bool canWrite) {
    auto f = std::make_unique<FileObject>();
    f->fd = fd;
    f->host = t.resolved->host;
    f->windowsPath = t.windows;
    f->canWrite = canWrite;
    if (t.resolved->folder != nullptr) {
        f->folderHost = t.resolved->folder->host();
        f->name = t.resolved->name;
    }
    return f;
}

// The spare's bytes a handle's file still holds are cut off before the
// handle shows anything of it; false when that failed.
bool settled(FileObject& f) { return !f.tail || f.tail->settle(); }

// The folder of an open file, while the drive table still keeps it.
HostFolder* folderOf(Machine& m, const FileObject& f) {
    // Null means only that there is no folder record to update; the file itself stays usable
    // through its descriptor.
    return f.folderHost.empty() ? nullptr : m.drives().keptFolder(f.folderHost);
}

// Opens the existing entry `name` of `dir` without following a link and
// without waiting (a pipe opened for reading would wait for a writer): -1
// with `error` set, or `reason` when it is no plain file.
int openExisting(int dir, const std::string& name, const struct stat& looked, int& error, const char*& reason) {
    const int fd = ::openat(dir, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = errno;
        if (error == ELOOP) reason = kIsLink;
        return -1;
    }
    struct stat st {};
    // Compares device and inode with what the look-up saw, on the open descriptor, so a rename in
    // between cannot slip another file in. A different plain file gives ESTALE, anything else
    // EACCES; a failed fstat leaves `st` zeroed and so counts as not plain.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_dev != looked.st_dev || st.st_ino != looked.st_ino) {
        error = S_ISREG(st.st_mode) ? ESTALE : EACCES;
        reason = S_ISREG(st.st_mode) ? kReplacedMeanwhile : kNotPlain;
        ::close(fd);
        return -1;
    }
    // O_NONBLOCK stays: reads and writes of a plain file never wait for it.
    return fd;
}

HANDLE openForReading(Machine& m, const Target& t) {
    const DriveTable::Resolved& r = *t.resolved;
    // `exists` follows links, so a link whose target is gone is reported as missing.
    if (!r.exists) {
        failMissing(m, t);
        return invalid();
    }
    if (r.statted && S_ISDIR(r.st.st_mode)) {
        failOn(m, ERROR_ACCESS_DENIED, t.windows, r.host.string(), kIsFolder);
        return invalid();
    }
    // Another handle may still be writing this file over a spare; what is left of the spare has to
    // go before this handle reads.
    if (r.folder != nullptr) r.folder->settle(r.name);
    // Reading may follow a link: only changes stay beneath the drive. It
    // never waits on a pipe or a device. A plain entry is opened in its
    // folder, without walking the path again.
    int error = 0;
    const bool plain = r.folder != nullptr && r.entryStatted && S_ISREG(r.entry.st_mode);
    int fd = plain ? ::openat(r.folder->fd(error), r.name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC) : -1;
    // Taken for links and for paths without a folder, and as a second try when the open in the
    // folder failed. The errno reported below is this call's.
    if (fd < 0) fd = ::open(r.host.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        failOn(m, errorFromErrno(errno), t, errno);
        return invalid();
    }
    struct stat st {};
    // The kind is judged again on the descriptor: the entry may have changed since the look-up,
    // and a link may lead to a device or a pipe.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const bool folder = S_ISDIR(st.st_mode);
        ::close(fd);
        failOn(m, ERROR_ACCESS_DENIED, t.windows, r.host.string(), folder ? kIsFolder : kNotPlain);
        return invalid();
    }
    m.setLastError(ERROR_SUCCESS);
    return m.objects().add(fileFor(fd, t, false));
}

// Ends in one of two ways: an existing file that is not truncated is opened read-only on the host,
// and any other case gets a newly made file to write into. The checks run before either, and their
// order decides which error the caller sees: kind of entry, disposition, missing file, read-only
// mark, then permissions.
HANDLE openForWriting(Machine& m, const Target& t, DWORD access, DWORD disposition) {
    HostFolder* folder = folderFor(m, t);
    if (folder == nullptr) return invalid();
    const DriveTable::Resolved& r = *t.resolved;
    const bool exists = r.entryStatted;
    const struct stat& st = r.entry;
    const std::string host = r.host.string();
    if (exists && S_ISDIR(st.st_mode)) {
        failOn(m, ERROR_ACCESS_DENIED, t.windows, host, kIsFolder);
        return invalid();
    }
    if (exists && S_ISLNK(st.st_mode)) {
        failOn(m, ERROR_ACCESS_DENIED, t.windows, host, kIsLink);
        return invalid();
    }
    if (exists && !S_ISREG(st.st_mode)) {
        failOn(m, ERROR_ACCESS_DENIED, t.windows, host, kNotPlain);
        return invalid();
    }
    const bool read = (access & GENERIC_READ) != 0;
    const bool write = (access & GENERIC_WRITE) != 0;
    bool truncates = false;
    switch (disposition) {
    case CREATE_NEW:
        if (exists) {
            failOn(m, ERROR_FILE_EXISTS, t.windows, host, kExists);
            return invalid();
        }
        break;
    case CREATE_ALWAYS:
    case TRUNCATE_EXISTING:
        truncates = true;
        break;
    case OPEN_EXISTING:
    case OPEN_ALWAYS:
        break;
    default:
        fail(ERROR_INVALID_PARAMETER);
        return invalid();
    }
    if (!exists && (disposition == OPEN_EXISTING || disposition == TRUNCATE_EXISTING)) {
        failMissing(m, t);
        return invalid();
    }
    // A file of mode 0444 is refused for GENERIC_WRITE or CREATE_ALWAYS, but OPEN_ALWAYS with
    // GENERIC_READ alone passes, as it changes nothing.
    if ((truncates || write) && exists && (st.st_mode & S_IWUSR) == 0) {
        failOn(m, ERROR_ACCESS_DENIED, t.windows, host, kIsReadOnly);
        return invalid();
    }
    if ((truncates || write || !exists) && deniedByPermissions(m, *folder, exists ? &st : nullptr)) {
        failOn(m, ERROR_ACCESS_DENIED, t, EACCES);
        return invalid();
    }
    int error = 0;
    const std::int64_t now = m.clock().now();
    FaultInjection::WriteFault& fault = m.faults().write;
    // Counts down the opens that get this far: 1 picks this one, 3 the third. At 0 the first test
    // stops it, so a fault strikes once until it is set again.
    const bool faulty = fault.file > 0 && --fault.file == 0;
    if (exists) folder->settle(r.name);
    if (exists && !truncates) {
        // Its bytes are the reader's; its times and attributes may change.
        const char* reason = nullptr;
        // `st` lets the open notice that the name now stands for another file than the one checked
        // above.
        const int fd = openExisting(folder->fd(error), r.name, st, error, reason);
        if (fd < 0) {
            if (reason != nullptr)
                failOn(m, ERROR_ACCESS_DENIED, t.windows, host, reason);
            else
                failOn(m, errorFromErrno(error), t, error);
            return invalid();
        }
        auto f = fileFor(fd, t, write);
        // Makes WriteFile refuse, although `canWrite` may be true; `canWrite` still lets
        // SetFileTime through.
        f->existedBefore = true;
        f->knowsStamp = true;
        // openExisting has confirmed that this is the inode looked up, so the look-up's status can
        // serve as the state that later time changes start from.
        f->stamp = Stamp::of(st);
        // The handle is valid in both cases; the error code is how Windows tells an OPEN_ALWAYS
        // caller that the file was there already.
        m.setLastError(disposition == OPEN_ALWAYS ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
        return m.objects().add(std::move(f));
    }
    // A file replaced keeps what Windows keeps of it: its attributes and
    // its creation time.
    const StoredMeta before = exists ? storedMeta(folder, r.name, host, st) : StoredMeta{};
    struct stat made {};
    const int mode = write && read ? O_RDWR : O_WRONLY;
    const int fd =
        exists ? folder->createOver(r.name, mode, st, made, error) : folder->create(r.name, mode, made, error);
    if (fd < 0) {
        // A name that turned up since the look-up is someone else's.
        if (error == EEXIST)
            failOn(m, ERROR_FILE_EXISTS, t.windows, host, kTakenMeanwhile);
        else if (error == ESTALE)
            failOn(m, ERROR_ACCESS_DENIED, t.windows, host, kReplacedMeanwhile);
        else
            failOn(m, errorFromErrno(error), t, error);
        return invalid();
    }
    auto f = fileFor(fd, t, write);
    if (faulty) {
        f->failAtByte = fault.atByte;
        f->failErrno = fault.error;
    }
    if (made.st_size > 0) {
        // Taken over from a spare: written over, and the rest cut off later.
        f->tail = std::make_shared<OpenTail>();
        f->tail->fd = fd;
        // With a spare of 4096 bytes and 100 written, the file is 4096 bytes long on the host
        // until the tail is settled and cuts it to 100.
        f->tail->spareSize = made.st_size;
        f->tail->refuseCut = FaultInjection::take(m.faults().failCut);
        // The handle and the folder share the tail, so another open of the same name can have it
        // settled through the folder while this handle is still open.
        folder->keepTail(r.name, f->tail);
        // The stamp taken below then describes an empty new file and not the spare's old length.
        made.st_size = 0;
    }
    f->made = initNewFile(fd, now);
    f->createdAt = now;
    if (exists) {
        // `st` and `before` still describe the file replaced, as both were read before the new one
        // took its name.
        std::int64_t created = timesFrom(before, st).creation;
        const DWORD attributes = attributesFrom(before, st);
        bool kept = false;
        setTimes(fd, &created, nullptr, nullptr, &kept);
        // What is remembered at the close is that of a plain new file.
        f->made = f->made && kept && attributes == FILE_ATTRIBUTE_ARCHIVE;
        if (attributes != FILE_ATTRIBUTE_ARCHIVE) setAttributes(fd, attributes);
        f->createdAt = created;
    }
    f->knowsStamp = true;
    f->stamp = Stamp::of(made);
    // Making or emptying a file counts as a write even when no byte follows, so one closed at once
    // still gets the machine's time.
    f->wrote = true;
    f->lastWrite = now;
    m.setLastError(exists && (disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS) ? ERROR_ALREADY_EXISTS
                                                                                          : ERROR_SUCCESS);
    return m.objects().add(std::move(f));
}

HANDLE openFile(Machine& m, const Target& t, DWORD access, DWORD disposition) {
    if (!t.resolved) {
        failOn(m, ERROR_PATH_NOT_FOUND, t.windows, {}, "the path is not on any drive of this machine");
        return invalid();
    }
    // Read access with OPEN_EXISTING is the one combination that changes nothing. GENERIC_READ
    // with OPEN_ALWAYS may create the file, so it goes the writing way, where a link as the entry
    // is refused.
    const bool changes = (access & GENERIC_WRITE) != 0 || disposition != OPEN_EXISTING;
    if (changes) return openForWriting(m, t, access, disposition);
    if (!t.resolved->parentExists) {
        failMissing(m, t);
        return invalid();
    }
    return openForReading(m, t);
}

// Null when the thread has no machine, and for a handle that is unknown, closed or of another
// kind; the API functions report each of these as ERROR_INVALID_HANDLE.
FileObject* fileOf(HANDLE h) {
    Machine* m = current();
    return m == nullptr ? nullptr : m->objects().get<FileObject>(h);
}

// Times set on a file: what its folder remembers follows.
void keepTimesSet(FileObject& f, const std::int64_t* creation, const std::int64_t* lastWrite, bool creationKept) {
    Machine* m = current();
    HostFolder* folder = m == nullptr ? nullptr : folderOf(*m, f);
    if (folder == nullptr) return;
    // The folder's record can be carried forward only from a known state. After a write or a seek,
    // or when the creation time was not stored, the stamp held here may no longer match the file,
    // so the record is dropped and not guessed at.
    if (!f.knowsStamp || f.wrote || !f.inOrder || (creation != nullptr && !creationKept)) {
        folder->forget(f.name);
        f.knowsStamp = false;
        return;
    }
    Stamp after = f.stamp;
    if (lastWrite != nullptr) after.lastWriteNanos = lastWriteNanosOf(*lastWrite);
    StoredMeta set;
    // Without a creation time `set` stays as default-made, and only the write time in the stamp
    // moves.
    if (creation != nullptr) {
        set.knowsCreation = set.hasCreation = true;
        set.creation = *creation;
    }
    folder->changed(f.name, f.stamp, after, set);
    // A second SetFileTime on this handle starts from the state this one left.
    f.stamp = after;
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

// Share mode, security, flags and template are ignored, so a second open is not refused because
// the first is still open.
HANDLE CreateFileA(LPCSTR path, DWORD access, DWORD /*share*/, LPVOID /*security*/, DWORD disposition, DWORD /*flags*/,
                   HANDLE /*templateFile*/) {
    Machine* m = current();
    if (m == nullptr) return INVALID_HANDLE_VALUE;
    return openFile(*m, resolveAnsi(*m, path), access, disposition);
}

BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD toRead, DWORD* read, LPVOID /*overlapped*/) {
    FileObject* f = fileOf(file);
    // Cleared before the checks, so a call that fails reports 0 bytes read.
    if (read != nullptr) *read = 0;
    if (f == nullptr) return fail(ERROR_INVALID_HANDLE);
    if (buffer == nullptr && toRead > 0) return fail(ERROR_INVALID_PARAMETER);
    if (!settled(*f)) return fail(ERROR_READ_FAULT);
    std::size_t done = 0;
    while (done < toRead) {
        const ssize_t n = ::read(f->fd, static_cast<char*>(buffer) + done, toRead - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail(ERROR_READ_FAULT);
        }
        // The end of the file is no error: with 10 bytes left and 100 asked for, the call succeeds
        // with 10, and the next one succeeds with 0.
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
    if (f->tail && f->tail->failed) return fail(ERROR_WRITE_FAULT);
    if (f->existedBefore)
        return failOn(*current(), ERROR_ACCESS_DENIED, f->windowsPath, f->host.string(), kOnlyNewFiles);
    std::size_t done = 0;
    std::size_t allowed = toWrite;
    // The injected fault counts bytes over the handle's whole life: with `failAtByte` 100, 80
    // written before and 50 to write now, `allowed` is 20. The loop writes those 20 and then fails
    // without calling the host. The clamp keeps the result between 0 and `toWrite`.
    if (f->failAtByte >= 0)
        allowed = static_cast<std::size_t>(std::clamp<std::int64_t>(f->failAtByte - f->written, 0, toWrite));
    while (done < toWrite) {
        // Reached only with an injected fault: otherwise `allowed` equals `toWrite`, and the loop
        // ends before `done` gets there.
        if (done == allowed) errno = f->failErrno;
        const ssize_t n =
            done == allowed ? -1 : ::write(f->fd, static_cast<const char*>(buffer) + done, allowed - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            // Bytes written before the failure are in the file, so they are reported and counted;
            // the tail needs the same count to know where to cut.
            if (written != nullptr) *written = static_cast<DWORD>(done);
            f->written += static_cast<std::int64_t>(done);
            if (f->tail) f->tail->written = f->written;
            // Keeps CloseHandle from remembering a status for a file whose writing broke off.
            f->inOrder = false;
            // Copied before failOn runs, as calls made there could change errno.
            const int err = errno;
            return failOn(*current(), errorFromErrno(err), f->windowsPath, f->host.string(), std::strerror(err));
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
    // With a spare's bytes still in place, a move relative to the end would count from the wrong
    // end.
    if (!settled(*f)) {
        fail(ERROR_WRITE_FAULT);
        return 0xFFFFFFFFu;
    }
    // Alone, `distance` is signed, so -10 moves back. With a high half the two form one signed
    // 64-bit number: high -1 and low 0xFFFFFFF6 are again -10.
    std::int64_t offset = distance;
    if (distanceHigh != nullptr)
        offset = static_cast<std::int64_t>((static_cast<std::uint64_t>(static_cast<DWORD>(*distanceHigh)) << 32) |
                                           static_cast<DWORD>(distance));
    // A method other than FILE_BEGIN and FILE_CURRENT counts as from the end.
    const int whence = method == FILE_BEGIN ? SEEK_SET : method == FILE_CURRENT ? SEEK_CUR : SEEK_END;
    // After a seek the number of bytes written need not be the file's size, which CloseHandle
    // relies on. Cleared before the move, so a seek that fails gives it up too.
    f->inOrder = false;
    const off_t pos = ::lseek(f->fd, static_cast<off_t>(offset), whence);
    if (pos < 0) {
        fail(ERROR_INVALID_PARAMETER);
        return 0xFFFFFFFFu;
    }
    // Position 0x100000010 comes back as 1 here and 0x10 as the return value. A caller that passes
    // no high half gets the low 32 bits only.
    if (distanceHigh != nullptr) *distanceHigh = static_cast<LONG>(static_cast<std::uint64_t>(pos) >> 32);
    return static_cast<DWORD>(static_cast<std::uint64_t>(pos) & 0xFFFFFFFFu);
}

DWORD GetFileSize(HANDLE file, DWORD* sizeHigh) {
    FileObject* f = fileOf(file);
    struct stat st {};
    // The host's size would otherwise include the spare's bytes beyond what was written.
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

// Closes files only; the handle of another kind of object fails as invalid. The order matters: the
// tail is settled while a failure can still be reported, the folder is told next, while the object
// still holds the facts, and removing the object closes the descriptor last.
BOOL CloseHandle(HANDLE handle) {
    Machine* m = current();
    FileObject* f = m == nullptr ? nullptr : m->objects().get<FileObject>(handle);
    if (f == nullptr) return fail(ERROR_INVALID_HANDLE);
    if (!settled(*f)) {
        // What was written is not what the file holds: it goes.
        if (HostFolder* folder = folderOf(*m, *f)) folder->remove(f->name);
        m->objects().remove(handle);
        return fail(ERROR_WRITE_FAULT);
    }
    // The status can be worked out without asking the host only for a plain new file written from
    // start to end, with no times set by the caller. Then its size is the count of bytes written:
    // after 300 bytes, 300.
    if (f->made && f->knowsStamp && f->wrote && !f->timesSet && f->inOrder) {
        // A file made and written here: its status after the close is known.
        if (HostFolder* folder = folderOf(*m, *f)) {
            Stamp closed = f->stamp;
            closed.size = f->written;
            // The same time the destructor puts on the file when the handle is removed below, so
            // the record and the file agree.
            closed.lastWriteNanos = lastWriteNanosOf(f->lastWrite);
            folder->remember(f->name, closed, newFileMeta(f->createdAt));
        }
    }
    m->objects().remove(handle);
    return TRUE;
}

BOOL GetFileTime(HANDLE file, FILETIME* creation, FILETIME* lastAccess, FILETIME* lastWrite) {
    FileObject* f = fileOf(file);
    if (f == nullptr) return fail(ERROR_INVALID_HANDLE);
    FileTimes t;
    if (!timesOf(f->fd, t)) return fail(ERROR_ACCESS_DENIED);
    // Until the close the host's file carries the host's time of the write, so the machine's own
    // is shown in its place.
    if (f->wrote && !f->timesSet) t.lastWrite = f->lastWrite;
    if (creation) *creation = toFileTime(t.creation);
    if (lastAccess) *lastAccess = toFileTime(t.lastAccess);
    if (lastWrite) *lastWrite = toFileTime(t.lastWrite);
    return TRUE;
}

BOOL SetFileTime(HANDLE file, const FILETIME* creation, const FILETIME* lastAccess, const FILETIME* lastWrite) {
    FileObject* f = fileOf(file);
    if (f == nullptr) return fail(ERROR_INVALID_HANDLE);
    if (!f->canWrite) return fail(ERROR_ACCESS_DENIED);
    std::int64_t c = 0, a = 0, w = 0;
    if (creation) c = fromFileTime(*creation);
    if (lastAccess) a = fromFileTime(*lastAccess);
    if (lastWrite) {
        w = fromFileTime(*lastWrite);
    } else if (f->wrote) {
        // Keep the machine's write time when only the other times are set.
        w = f->lastWrite;
    }
    // `timesSet` below stops the destructor from setting the write time, so for a file written
    // through this handle it has to go in now.
    const bool writeTime = lastWrite != nullptr || f->wrote;
    bool creationKept = false;
    if (!setTimes(f->fd, creation ? &c : nullptr, lastAccess ? &a : nullptr, writeTime ? &w : nullptr, &creationKept)) {
        // A call that failed may have changed some of the times already, so neither the stamp nor
        // the folder's record can be relied on.
        f->knowsStamp = false;
        if (Machine* m = current())
            if (HostFolder* folder = folderOf(*m, *f)) folder->forget(f->name);
        return fail(ERROR_ACCESS_DENIED);
    }
    f->timesSet = true;
    keepTimesSet(*f, creation ? &c : nullptr, writeTime ? &w : nullptr, creationKept);
    return TRUE;
}

HFILE _lopen(LPCSTR path, int mode) {
    Machine* m = current();
    if (m == nullptr) return HFILE_ERROR;
    const Target t = resolveAnsi(*m, path);
    DWORD access = GENERIC_READ;
    // The two lowest bits choose the access and the rest is ignored: 0x42 gives 2, read and write.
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
    // OPEN_EXISTING, so a missing file fails and is not made.
    const HANDLE h = openFile(*m, t, access, OPEN_EXISTING);
    return h == INVALID_HANDLE_VALUE ? HFILE_ERROR : static_cast<HFILE>(h);
}

// Handles from _lopen live in the same table as those from CreateFileA, so either close function
// works on both.
HFILE _lclose(HFILE file) { return CloseHandle(static_cast<HANDLE>(file)) ? 0 : HFILE_ERROR; }

}  // extern "C"
