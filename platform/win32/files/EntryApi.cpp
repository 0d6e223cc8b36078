// Entries of the emulated machine's folders: attributes, deletion, moves and
// folders made and removed. Each call resolves, checks, and hands the change
// to the host folder the entry is in.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/win32/Machine.h"
#include "platform/win32/files/FileCalls.h"
#include "platform/win32/files/FileMeta.h"
#include "platform/win32/kernel32.h"

using namespace win32;
using namespace win32::files;

namespace {

Machine* current() { return Machine::current(); }

// The entry the path names, as its folder sees it; false after failing the
// call when there is none.
bool entryOf(Machine& m, const Target& t, struct stat& st) {
    if (!t.resolved->entryStatted) return failMissing(m, t) != FALSE;
    st = t.resolved->entry;
    return true;
}

BOOL failChange(Machine& m, const Target& t, int err) {
    if (err == ESTALE) return failOn(m, ERROR_ACCESS_DENIED, t.windows, t.resolved->host.string(), kReplacedMeanwhile);
    if (err == EEXIST) return failOn(m, ERROR_ALREADY_EXISTS, t.windows, t.resolved->host.string(), kTakenMeanwhile);
    return failOn(m, errorFromErrno(err), t, err);
}

}  // namespace

extern "C" {

DWORD GetFileAttributesA(LPCSTR path) {
    Machine* m = current();
    if (m == nullptr) return INVALID_FILE_ATTRIBUTES;
    const Target t = resolveAnsi(*m, path);
    if (!t.resolved || !t.resolved->exists) {
        failMissing(*m, t);
        return INVALID_FILE_ATTRIBUTES;
    }
    const DriveTable::Resolved& r = *t.resolved;
    return attributesFrom(storedMeta(r.folder, r.name, r.host.string(), r.st, true), r.st);
}

BOOL SetFileAttributesA(LPCSTR path, DWORD attributes) {
    Machine* m = current();
    if (m == nullptr) return FALSE;
    const Target t = resolveAnsi(*m, path);
    HostFolder* folder = folderFor(*m, t);
    if (folder == nullptr) return FALSE;
    struct stat st {};
    if (!entryOf(*m, t, st)) return FALSE;
    const DriveTable::Resolved& r = *t.resolved;
    if (S_ISLNK(st.st_mode)) return failOn(*m, ERROR_ACCESS_DENIED, t.windows, r.host.string(), kIsLink);
    // Attributes carried over that the file has already cost no change.
    if (hasAttributes(storedMeta(folder, r.name, r.host.string(), st, true), st, attributes)) return TRUE;
    int error = 0;
    const int fd = ::openat(folder->fd(error), r.name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return failOn(*m, ERROR_ACCESS_DENIED, t, errno);
    struct stat opened {};
    if (::fstat(fd, &opened) != 0 || opened.st_dev != st.st_dev || opened.st_ino != st.st_ino) {
        ::close(fd);
        return failOn(*m, ERROR_ACCESS_DENIED, t.windows, r.host.string(), kReplacedMeanwhile);
    }
    folder->forget(r.name);
    const bool ok = setAttributes(fd, attributes);
    const int err = errno;
    ::close(fd);
    return ok ? TRUE : failOn(*m, ERROR_ACCESS_DENIED, t, err);
}

BOOL DeleteFileA(LPCSTR path) {
    Machine* m = current();
    if (m == nullptr) return FALSE;
    const Target t = resolveAnsi(*m, path);
    if (t.resolved && !t.resolved->parentExists) return failMissing(*m, t);
    HostFolder* folder = folderFor(*m, t);
    if (folder == nullptr) return FALSE;
    // A link is an entry of its own: deleting it leaves its target alone.
    struct stat st {};
    if (!entryOf(*m, t, st)) return FALSE;
    const std::string host = t.resolved->host.string();
    if (S_ISDIR(st.st_mode)) return failOn(*m, ERROR_ACCESS_DENIED, t.windows, host, kIsFolder);
    if (S_ISREG(st.st_mode) && (st.st_mode & S_IWUSR) == 0)
        return failOn(*m, ERROR_ACCESS_DENIED, t.windows, host, kIsReadOnly);
    if (deniedByPermissions(*m, *folder, nullptr)) return failOn(*m, ERROR_ACCESS_DENIED, t, EACCES);
    if (const int err = folder->remove(t.resolved->name); err != 0) return failChange(*m, t, err);
    return TRUE;
}

BOOL MoveFileExA(LPCSTR from, LPCSTR to, DWORD flags) {
    Machine* m = current();
    if (m == nullptr) return FALSE;
    const Target src = resolveAnsi(*m, from);
    if (src.resolved && !src.resolved->parentExists) return failMissing(*m, src);
    HostFolder* srcFolder = folderFor(*m, src);
    if (srcFolder == nullptr) return FALSE;
    struct stat moved {};
    if (!entryOf(*m, src, moved)) return FALSE;
    const Target dst = resolveAnsi(*m, to);
    HostFolder* dstFolder = folderFor(*m, dst);
    if (dstFolder == nullptr) return FALSE;
    const std::string host = dst.resolved->host.string();
    const bool replaces = dst.resolved->entryStatted;
    const struct stat& st = dst.resolved->entry;
    if (replaces) {
        if (!(flags & MOVEFILE_REPLACE_EXISTING)) return failOn(*m, ERROR_ALREADY_EXISTS, dst.windows, host, kExists);
        // A link in the way is replaced itself; its target is not touched.
        if (S_ISDIR(st.st_mode)) return failOn(*m, ERROR_ACCESS_DENIED, dst.windows, host, kIsFolder);
        if (S_ISREG(st.st_mode) && (st.st_mode & S_IWUSR) == 0)
            return failOn(*m, ERROR_ACCESS_DENIED, dst.windows, host, kIsReadOnly);
    }
    if (deniedByPermissions(*m, *srcFolder, nullptr)) return failOn(*m, ERROR_ACCESS_DENIED, src, EACCES);
    if (deniedByPermissions(*m, *dstFolder, nullptr)) return failOn(*m, ERROR_ACCESS_DENIED, dst, EACCES);
    if (S_ISDIR(moved.st_mode)) {
        // Folders kept at or beneath the one moved are reached by name again;
        // the folders of the move itself are neither (a folder never moves
        // into itself).
        const std::string into = dstFolder->host();
        m->drives().forgetUnder(src.resolved->host.string());
        if (m->drives().keptFolder(into) != dstFolder)
            return failOn(*m, ERROR_ACCESS_DENIED, dst.windows, host, "it lies in the folder moved");
    }
    const int err =
        srcFolder->move(src.resolved->name, *dstFolder, dst.resolved->name, moved, replaces ? &st : nullptr);
    if (err != 0) return failChange(*m, err == ESTALE ? src : dst, err);
    if (S_ISDIR(moved.st_mode)) m->drives().forgetUnder(host);
    return TRUE;
}

BOOL CreateDirectoryA(LPCSTR path, LPVOID /*security*/) {
    Machine* m = current();
    if (m == nullptr) return FALSE;
    const Target t = resolveAnsi(*m, path);
    if (t.resolved && (t.resolved->exists || t.resolved->entryStatted))
        return failOn(*m, ERROR_ALREADY_EXISTS, t.windows, t.resolved->host.string(), kExists);
    if (t.resolved && t.resolved->driveItself) {
        // A drive's folder still to be made: the user's path, made as the
        // host makes it.
        if (::mkdir(t.resolved->host.c_str(), 0755) != 0) return failOn(*m, errorFromErrno(errno, true), t, errno);
        return TRUE;
    }
    HostFolder* folder = folderFor(*m, t);
    if (folder == nullptr) return FALSE;
    if (deniedByPermissions(*m, *folder, nullptr)) return failOn(*m, ERROR_ACCESS_DENIED, t, EACCES);
    if (const int err = folder->makeFolder(t.resolved->name); err != 0) {
        if (err == EEXIST) return failOn(*m, ERROR_ALREADY_EXISTS, t.windows, t.resolved->host.string(), kExists);
        return failOn(*m, errorFromErrno(err, true), t, err);
    }
    return TRUE;
}

BOOL RemoveDirectoryA(LPCSTR path) {
    Machine* m = current();
    if (m == nullptr) return FALSE;
    const Target t = resolveAnsi(*m, path);
    if (!t.resolved || !t.resolved->exists) return failOn(*m, ERROR_PATH_NOT_FOUND, t, ENOENT);
    HostFolder* folder = folderFor(*m, t);
    if (folder == nullptr) return FALSE;
    if (deniedByPermissions(*m, *folder, nullptr)) return failOn(*m, ERROR_ACCESS_DENIED, t, EACCES);
    const std::string host = t.resolved->host.string();
    const std::string name = t.resolved->name;
    // What is kept of it and beneath it goes first, its spare among them;
    // the folder it is in is neither.
    m->drives().forgetUnder(host);
    if (const int err = folder->remove(name, AT_REMOVEDIR); err != 0) return failChange(*m, t, err);
    return TRUE;
}

}  // extern "C"
