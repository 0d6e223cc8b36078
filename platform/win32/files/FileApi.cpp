// Files of the emulated machine: Windows paths through the drive table,
// Windows error codes, and the machine's clock on everything it writes.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "platform/win32/Machine.h"
#include "platform/win32/files/DriveTable.h"
#include "platform/win32/files/FileMeta.h"
#include "platform/win32/files/FileObjects.h"
#include "platform/win32/kernel/Clock.h"
#include "platform/win32/kernel/CodePage.h"
#include "platform/win32/kernel32.h"

using namespace win32;
namespace fs = std::filesystem;

namespace win32 {

FileObject::~FileObject() {
    if (fd < 0) return;
    if (wrote && !timesSet) {
        // The file's last write is the machine's time of it, not the host's.
        files::setTimes(fd, nullptr, &lastWrite, &lastWrite);
    }
    ::close(fd);
}

}  // namespace win32

namespace {

Machine* current() { return Machine::current(); }

BOOL fail(DWORD code) {
    if (Machine* m = current()) m->setLastError(code);
    return FALSE;
}

std::optional<DriveTable::Resolved> resolveAnsi(Machine& m, LPCSTR path) {
    if (path == nullptr) return std::nullopt;
    return m.drives().resolve(m.codePage().fromAnsi(path));
}

bool isDirectory(const fs::path& p) {
    std::error_code ec;
    return fs::is_directory(p, ec);
}

HANDLE openFile(Machine& m, const DriveTable::Resolved& r, DWORD access, DWORD disposition) {
    if (!r.parentExists) {
        fail(ERROR_PATH_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    if (r.exists && isDirectory(r.host)) {
        fail(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    const bool write = (access & GENERIC_WRITE) != 0;
    const bool read = (access & GENERIC_READ) != 0;
    int flags = O_CLOEXEC | (write ? (read ? O_RDWR : O_WRONLY) : O_RDONLY);
    bool truncates = false;
    switch (disposition) {
        case CREATE_NEW:
            if (r.exists) {
                fail(ERROR_FILE_EXISTS);
                return INVALID_HANDLE_VALUE;
            }
            flags |= O_CREAT | O_EXCL;
            break;
        case CREATE_ALWAYS: flags |= O_CREAT | O_TRUNC; truncates = true; break;
        case OPEN_EXISTING: break;
        case OPEN_ALWAYS: flags |= O_CREAT; break;
        case TRUNCATE_EXISTING: flags |= O_TRUNC; truncates = true; break;
        default: fail(ERROR_INVALID_PARAMETER); return INVALID_HANDLE_VALUE;
    }
    if (!r.exists && (disposition == OPEN_EXISTING || disposition == TRUNCATE_EXISTING)) {
        fail(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    if ((truncates || write) && r.exists && (files::attributesOf(r.host) & FILE_ATTRIBUTE_READONLY)) {
        fail(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    const int fd = ::open(r.host.c_str(), flags, 0644);
    if (fd < 0) {
        fail(files::errorFromErrno(errno));
        return INVALID_HANDLE_VALUE;
    }
    auto f = std::make_unique<FileObject>();
    f->fd = fd;
    f->host = r.host;
    f->canWrite = write;
    const std::int64_t now = m.clock().now();
    if (!r.exists) {
        files::initNewFile(fd, now);
        m.drives().noteAdded(r.host);
    }
    if (truncates || !r.exists) {
        f->wrote = true;
        f->lastWrite = now;
    }
    m.setLastError(r.exists && (disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS) ? ERROR_ALREADY_EXISTS
                                                                                            : ERROR_SUCCESS);
    return m.objects().add(std::move(f));
}

FileObject* fileOf(HANDLE h) {
    Machine* m = current();
    return m == nullptr ? nullptr : m->objects().get<FileObject>(h);
}

bool wildcardMatch(std::u16string_view pattern, std::u16string_view name) {
    // "*.*" matches names without a dot too.
    if (pattern == u"*.*") pattern = u"*";
    // Iterative match of * and ? without regard to letter case.
    std::size_t p = 0, n = 0, star = std::u16string_view::npos, mark = 0;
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
    return p == pattern.size();
}

bool fillFindData(Machine& m, const fs::path& host, WIN32_FIND_DATAA& d) {
    std::memset(&d, 0, sizeof d);
    const DWORD a = files::attributesOf(host);
    if (a == INVALID_FILE_ATTRIBUTES) return false;
    files::FileTimes t;
    files::timesOf(host, t);
    d.dwFileAttributes = a;
    d.ftCreationTime = files::toFileTime(t.creation);
    d.ftLastAccessTime = files::toFileTime(t.lastAccess);
    d.ftLastWriteTime = files::toFileTime(t.lastWrite);
    std::error_code ec;
    if (!(a & FILE_ATTRIBUTE_DIRECTORY)) {
        const auto size = static_cast<std::uint64_t>(fs::file_size(host, ec));
        if (!ec) {
            d.nFileSizeLow = static_cast<DWORD>(size & 0xFFFFFFFFu);
            d.nFileSizeHigh = static_cast<DWORD>(size >> 32);
        }
    }
    const std::string name = m.codePage().toAnsi(utf8ToUtf16(host.filename().string()));
    std::strncpy(d.cFileName, name.c_str(), MAX_PATH - 1);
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

HANDLE CreateFileA(LPCSTR path, DWORD access, DWORD /*share*/, LPVOID /*security*/, DWORD disposition,
                   DWORD /*flags*/, HANDLE /*templateFile*/) {
    Machine* m = current();
    if (m == nullptr) return INVALID_HANDLE_VALUE;
    const auto r = resolveAnsi(*m, path);
    if (!r) {
        fail(ERROR_PATH_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    return openFile(*m, *r, access, disposition);
}

BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD toRead, DWORD* read, LPVOID /*overlapped*/) {
    FileObject* f = fileOf(file);
    if (read != nullptr) *read = 0;
    if (f == nullptr) return fail(ERROR_INVALID_HANDLE);
    if (buffer == nullptr && toRead > 0) return fail(ERROR_INVALID_PARAMETER);
    std::size_t done = 0;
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
    std::size_t done = 0;
    while (done < toWrite) {
        const ssize_t n = ::write(f->fd, static_cast<const char*>(buffer) + done, toWrite - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            if (written != nullptr) *written = static_cast<DWORD>(done);
            return fail(errno == ENOSPC || errno == EDQUOT ? ERROR_DISK_FULL : ERROR_WRITE_FAULT);
        }
        done += static_cast<std::size_t>(n);
    }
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
    std::int64_t offset = distance;
    if (distanceHigh != nullptr)
        offset = static_cast<std::int64_t>((static_cast<std::uint64_t>(static_cast<DWORD>(*distanceHigh)) << 32) |
                                           static_cast<DWORD>(distance));
    const int whence = method == FILE_BEGIN ? SEEK_SET : method == FILE_CURRENT ? SEEK_CUR : SEEK_END;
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
    if (m == nullptr || m->objects().get<FileObject>(handle) == nullptr) return fail(ERROR_INVALID_HANDLE);
    m->objects().remove(handle);
    return TRUE;
}

BOOL GetFileTime(HANDLE file, FILETIME* creation, FILETIME* lastAccess, FILETIME* lastWrite) {
    FileObject* f = fileOf(file);
    if (f == nullptr) return fail(ERROR_INVALID_HANDLE);
    files::FileTimes t;
    if (!files::timesOf(f->fd, t)) return fail(ERROR_ACCESS_DENIED);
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
    if (!files::setTimes(f->fd, creation ? &c : nullptr, lastAccess ? &a : nullptr, writeTime ? &w : nullptr))
        return fail(ERROR_ACCESS_DENIED);
    f->timesSet = true;
    return TRUE;
}

HFILE _lopen(LPCSTR path, int mode) {
    Machine* m = current();
    if (m == nullptr) return HFILE_ERROR;
    const auto r = resolveAnsi(*m, path);
    if (!r) {
        fail(ERROR_PATH_NOT_FOUND);
        return HFILE_ERROR;
    }
    DWORD access = GENERIC_READ;
    switch (mode & 3) {
        case OF_WRITE: access = GENERIC_WRITE; break;
        case OF_READWRITE: access = GENERIC_READ | GENERIC_WRITE; break;
        default: break;
    }
    const HANDLE h = openFile(*m, *r, access, OPEN_EXISTING);
    return h == INVALID_HANDLE_VALUE ? HFILE_ERROR : static_cast<HFILE>(h);
}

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
        if (!r || !r->exists || namePattern.empty() || !fillFindData(*m, r->host, d)) {
            fail(r && r->parentExists ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND);
            return INVALID_HANDLE_VALUE;
        }
        found->matches.push_back(d);
    } else {
        const auto folder = m->drives().resolve(wide.substr(0, slash + 1));
        if (!folder || !folder->exists || !isDirectory(folder->host)) {
            fail(ERROR_PATH_NOT_FOUND);
            return INVALID_HANDLE_VALUE;
        }
        std::error_code ec;
        for (fs::directory_iterator it(folder->host, ec), end; !ec && it != end; it.increment(ec)) {
            if (!wildcardMatch(namePattern, utf8ToUtf16(it->path().filename().string()))) continue;
            WIN32_FIND_DATAA d;
            if (fillFindData(*m, it->path(), d)) found->matches.push_back(d);
        }
        if (found->matches.empty()) {
            fail(ERROR_FILE_NOT_FOUND);
            return INVALID_HANDLE_VALUE;
        }
    }
    *data = found->matches[0];
    found->next = 1;
    return m->objects().add(std::move(found));
}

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
    const auto r = resolveAnsi(*m, path);
    if (!r || !r->exists) {
        fail(r && r->parentExists ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND);
        return INVALID_FILE_ATTRIBUTES;
    }
    return files::attributesOf(r->host);
}

BOOL SetFileAttributesA(LPCSTR path, DWORD attributes) {
    Machine* m = current();
    if (m == nullptr) return FALSE;
    const auto r = resolveAnsi(*m, path);
    if (!r || !r->exists) return fail(r && r->parentExists ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND);
    return files::setAttributes(r->host, attributes) ? TRUE : fail(ERROR_ACCESS_DENIED);
}

BOOL DeleteFileA(LPCSTR path) {
    Machine* m = current();
    if (m == nullptr) return FALSE;
    const auto r = resolveAnsi(*m, path);
    if (!r || !r->exists) return fail(r && r->parentExists ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND);
    const DWORD a = files::attributesOf(r->host);
    if (a & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) return fail(ERROR_ACCESS_DENIED);
    if (::unlink(r->host.c_str()) != 0) return fail(files::errorFromErrno(errno));
    m->drives().noteRemoved(r->host);
    return TRUE;
}

BOOL MoveFileExA(LPCSTR from, LPCSTR to, DWORD flags) {
    Machine* m = current();
    if (m == nullptr) return FALSE;
    const auto src = resolveAnsi(*m, from);
    const auto dst = resolveAnsi(*m, to);
    if (!src || !src->exists) return fail(src && src->parentExists ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND);
    if (!dst || !dst->parentExists) return fail(ERROR_PATH_NOT_FOUND);
    if (dst->exists) {
        if (!(flags & MOVEFILE_REPLACE_EXISTING)) return fail(ERROR_ALREADY_EXISTS);
        const DWORD a = files::attributesOf(dst->host);
        if (a & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) return fail(ERROR_ACCESS_DENIED);
    }
    if (::rename(src->host.c_str(), dst->host.c_str()) != 0) return fail(files::errorFromErrno(errno));
    m->drives().noteRemoved(src->host);
    m->drives().noteAdded(dst->host);
    return TRUE;
}

BOOL CreateDirectoryA(LPCSTR path, LPVOID /*security*/) {
    Machine* m = current();
    if (m == nullptr) return FALSE;
    const auto r = resolveAnsi(*m, path);
    if (!r) return fail(ERROR_PATH_NOT_FOUND);
    if (r->exists) return fail(ERROR_ALREADY_EXISTS);
    if (!r->parentExists) return fail(ERROR_PATH_NOT_FOUND);
    if (::mkdir(r->host.c_str(), 0755) != 0) return fail(files::errorFromErrno(errno, true));
    m->drives().noteAdded(r->host);
    return TRUE;
}

BOOL RemoveDirectoryA(LPCSTR path) {
    Machine* m = current();
    if (m == nullptr) return FALSE;
    const auto r = resolveAnsi(*m, path);
    if (!r || !r->exists) return fail(ERROR_PATH_NOT_FOUND);
    if (::rmdir(r->host.c_str()) != 0) return fail(files::errorFromErrno(errno));
    m->drives().noteRemoved(r->host);
    return TRUE;
}

}  // extern "C"
