#include "platform/runtime/FileSystem.h"

#include <limits>

#include "platform/runtime/Error.h"
#include "platform/win32/kernel32.h"
#include "platform/win32/kernel/CodePage.h"
#include "platform/win32/Machine.h"

namespace runtime {

namespace {

std::string ansi(const std::u16string& s) {
    win32::Machine* m = win32::Machine::current();
    return m != nullptr ? m->codePage().toAnsi(s) : win32::utf16ToUtf8(s);
}

std::u16string fromAnsi(const char* s) {
    win32::Machine* m = win32::Machine::current();
    return m != nullptr ? m->codePage().fromAnsi(s) : win32::utf8ToUtf16(s);
}

// Closes a machine file handle on every way out.
struct FileHandle {
    HANDLE h = INVALID_HANDLE_VALUE;
    ~FileHandle() {
        if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    }
};

}  // namespace

void raiseFileError(unsigned long windowsError) {
    switch (windowsError) {
        case ERROR_FILE_NOT_FOUND: raiseError(err::kFileNotFound);
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_NAME: raiseError(err::kPathNotFound);
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL: raiseError(err::kDiskFull);
        case ERROR_SHARING_VIOLATION: raiseError(err::kPermissionDenied);
        default: raiseError(err::kPathFileAccess);
    }
}

std::u16string Dir(const std::u16string& path, int attributes) {
    WIN32_FIND_DATAA data{};
    const HANDLE find = FindFirstFileA(ansi(path).c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return {};
    const DWORD excluded = (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_DIRECTORY) &
                           ~static_cast<DWORD>(attributes);
    std::u16string found;
    do {
        if ((data.dwFileAttributes & excluded) == 0) {
            found = fromAnsi(data.cFileName);
            break;
        }
    } while (FindNextFileA(find, &data));
    FindClose(find);
    return found;
}

void MkDir(const std::u16string& path) {
    if (!CreateDirectoryA(ansi(path).c_str(), nullptr)) {
        const DWORD e = GetLastError();
        raiseFileError(e == ERROR_ALREADY_EXISTS ? ERROR_ACCESS_DENIED : e);
    }
}

std::int32_t FileLen(const std::u16string& path) {
    WIN32_FIND_DATAA data{};
    const HANDLE find = FindFirstFileA(ansi(path).c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) raiseError(err::kFileNotFound);
    FindClose(find);
    if (data.nFileSizeHigh != 0 || data.nFileSizeLow > static_cast<DWORD>(std::numeric_limits<std::int32_t>::max()))
        raiseError(err::kOverflow);
    return static_cast<std::int32_t>(data.nFileSizeLow);
}

void Kill(const std::u16string& path) {
    if (!DeleteFileA(ansi(path).c_str())) raiseFileError(GetLastError());
}

std::vector<std::uint8_t> ReadAllBytes(const std::u16string& path) {
    FileHandle f;
    f.h = CreateFileA(ansi(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, 0);
    if (f.h == INVALID_HANDLE_VALUE) raiseFileError(GetLastError());
    DWORD high = 0;
    const DWORD low = GetFileSize(f.h, &high);
    if (high != 0 || low > static_cast<DWORD>(std::numeric_limits<std::int32_t>::max())) raiseError(err::kOutOfMemory);
    std::vector<std::uint8_t> bytes(low);
    DWORD read = 0;
    if (low > 0 && (!ReadFile(f.h, bytes.data(), low, &read, nullptr) || read != low)) raiseFileError(GetLastError());
    return bytes;
}

void WriteAllBytes(const std::u16string& path, std::span<const std::uint8_t> bytes) {
    FileHandle f;
    f.h = CreateFileA(ansi(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, 0);
    if (f.h == INVALID_HANDLE_VALUE) raiseFileError(GetLastError());
    DWORD written = 0;
    if (!WriteFile(f.h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) ||
        written != bytes.size()) {
        const DWORD e = GetLastError();
        CloseHandle(f.h);
        f.h = INVALID_HANDLE_VALUE;
        // Leave no half-written file behind.
        DeleteFileA(ansi(path).c_str());
        raiseFileError(e);
    }
}

}  // namespace runtime
