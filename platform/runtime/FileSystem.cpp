/*
 * Carries out file operations by path through the machine's ANSI file calls and turns their
 * failures into RuntimeErrors. Names pass through the current machine's code page on the way in
 * and out. A failing call's Windows code picks the runtime error number, and the machine's record
 * of its latest file failure supplies the detail text when its code matches. Reads share one
 * routine that can hand the caller the start of a file before choosing where the remainder goes.
 * Writes go to a pending file next to the target, which is then moved over it, so the error code
 * of each step has to be kept before later calls replace it.
 */
#include "platform/runtime/FileSystem.h"

#include <algorithm>
#include <limits>

#include "platform/runtime/App.h"
#include "platform/runtime/Error.h"
#include "platform/win32/Machine.h"
#include "platform/win32/files/FileFailure.h"
#include "platform/win32/kernel/CodePage.h"
#include "platform/win32/kernel32.h"

namespace runtime {

namespace {

// Falls back to UTF-8 when no machine is current, as there is no code page to ask.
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

namespace {

// Codes not listed, ERROR_ACCESS_DENIED among them, become error 75; only a sharing violation
// gives 70.
int errorNumberFor(unsigned long windowsError) {
    switch (windowsError) {
    case ERROR_FILE_NOT_FOUND:
        return err::kFileNotFound;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
        return err::kPathNotFound;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return err::kDiskFull;
    case ERROR_SHARING_VIOLATION:
        return err::kPermissionDenied;
    default:
        return err::kPathFileAccess;
    }
}

std::string describe(const win32::FileFailure& f) {
    std::string text = win32::utf16ToUtf8(f.windowsPath);
    if (!f.hostPath.empty()) text += " (" + f.hostPath + ")";
    return text + ": " + f.reason;
}

// The machine's latest failure when it is the one behind this error code.
std::string detailFor(unsigned long windowsError) {
    win32::Machine* m = win32::Machine::current();
    if (m == nullptr) return {};
    const win32::FileFailure& f = m->lastFileFailure();
    // Serial 0 means no failure has been recorded. The code must match too, or an older, unrelated
    // failure would be reported as the cause.
    return f.serial != 0 && f.code == windowsError ? describe(f) : std::string();
}

// Takes a detail already built, for callers that had to save it before further file calls. The
// title comes from App::current(), so a machine must be running.
[[noreturn]] void raiseFileError(unsigned long windowsError, std::string detail) {
    const int number = errorNumberFor(windowsError);
    raiseError(number, App::current().title, errorText(number), std::move(detail));
}

}  // namespace

void raiseFileError(unsigned long windowsError) { raiseFileError(windowsError, detailFor(windowsError)); }

std::uint64_t fileFailureMark() {
    win32::Machine* m = win32::Machine::current();
    return m != nullptr ? m->lastFileFailure().serial : 0;
}

// Empty unless a failure was recorded after `mark` was taken: with mark 4, serial 4 gives nothing
// and serial 5 is described.
std::string fileFailureSince(std::uint64_t mark) {
    win32::Machine* m = win32::Machine::current();
    if (m == nullptr || m->lastFileFailure().serial <= mark) return {};
    return describe(m->lastFileFailure());
}

std::u16string Dir(const std::u16string& path, int attributes) {
    WIN32_FIND_DATAA data{};
    const HANDLE find = FindFirstFileA(ansi(path).c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return {};
    // Attributes the caller did not ask for rule an entry out. With 0 the mask is 0x16 (hidden,
    // system, directory); passing the directory bit, 0x10, leaves 0x06, so directories are found
    // as well as plain files.
    const DWORD excluded =
        (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_DIRECTORY) & ~static_cast<DWORD>(attributes);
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
        // Both codes map to error 75; the swap only affects which recorded failure can match as
        // the detail.
        raiseFileError(e == ERROR_ALREADY_EXISTS ? ERROR_ACCESS_DENIED : e);
    }
}

std::int32_t FileLen(const std::u16string& path) {
    WIN32_FIND_DATAA data{};
    const HANDLE find = FindFirstFileA(ansi(path).c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) raiseError(err::kFileNotFound);
    FindClose(find);
    // The largest length that fits is 2147483647 bytes; one more raises error 6.
    if (data.nFileSizeHigh != 0 || data.nFileSizeLow > static_cast<DWORD>(std::numeric_limits<std::int32_t>::max()))
        raiseError(err::kOverflow);
    return static_cast<std::int32_t>(data.nFileSizeLow);
}

void Kill(const std::u16string& path) {
    if (!DeleteFileA(ansi(path).c_str())) raiseFileError(GetLastError());
}

// Reads up to `openingSize` bytes first and shows them to `rest` with the full size. If `rest`
// returns a place, only the bytes after the opening go there, so it needs room for size minus the
// opening, and the result is nullopt. If it returns null, the whole file comes back, opening
// included. For 230454 bytes and an opening of 54, the place receives 230400.
std::optional<FileBytes>
ReadFileBytes(const std::u16string& path, std::size_t openingSize,
              const std::function<std::uint8_t*(std::size_t size, std::span<const std::uint8_t> opening)>& rest) {
    FileHandle f;
    f.h = CreateFileA(ansi(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, 0);
    if (f.h == INVALID_HANDLE_VALUE) raiseFileError(GetLastError());
    DWORD high = 0;
    const DWORD low = GetFileSize(f.h, &high);
    if (high != 0 || low > static_cast<DWORD>(std::numeric_limits<std::int32_t>::max())) raiseError(err::kOutOfMemory);
    const auto size = static_cast<std::size_t>(low);
    const auto readInto = [&](std::uint8_t* into, std::size_t count) {
        DWORD read = 0;
        // A count of 0 skips the call, so an empty file or opening is no error.
        if (count > 0 && (!ReadFile(f.h, into, static_cast<DWORD>(count), &read, nullptr) || read != count))
            raiseFileError(GetLastError());
    };
    std::vector<std::uint8_t> opening(std::min(openingSize, size));
    readInto(opening.data(), opening.size());
    if (std::uint8_t* place = rest(size, opening)) {
        readInto(place, size - opening.size());
        return std::nullopt;
    }
    FileBytes file;
    // Left uninitialised because the copy and the read below fill every byte.
    file.data = std::make_unique_for_overwrite<std::uint8_t[]>(size);
    file.size = size;
    std::copy(opening.begin(), opening.end(), file.data.get());
    readInto(file.data.get() + opening.size(), size - opening.size());
    return file;
}

std::vector<std::uint8_t> ReadAllBytes(const std::u16string& path) {
    std::vector<std::uint8_t> bytes;
    // An empty vector may give a null pointer, which sends an empty file down the FileBytes path;
    // that result is dropped and `bytes` is rightly empty.
    ReadFileBytes(path, 0, [&](std::size_t size, std::span<const std::uint8_t>) {
        bytes.resize(size);
        return bytes.data();
    });
    return bytes;
}

FileBytes ReadFileBytes(const std::u16string& path) {
    // The callback always returns null, so the optional always holds a value here.
    return *ReadFileBytes(path, 0, [](std::size_t, std::span<const std::uint8_t>) -> std::uint8_t* { return nullptr; });
}

// `write` gets the pending name already in the code page and returns whether it succeeded.
// `moveError` is set only by a failed move; keeping the cause of a failed write is up to `write`.
win32::files::BesideResult SaveBeside(const std::u16string& path,
                                      const std::function<bool(const std::string& pending)>& write, DWORD& moveError) {
    const std::string target = ansi(path);
    const std::string pending = ansi(path + kPendingSuffix);
    moveError = ERROR_SUCCESS;
    return win32::files::writeBeside({
        .clearLeftover = [&] { DeleteFileA(pending.c_str()); },
        .writeTemporary = [&] { return write(pending); },
        .moveIntoPlace =
            [&] {
                if (MoveFileExA(pending.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING)) return true;
                // Read at once, since deleting the temporary file may change the last error.
                moveError = GetLastError();
                return false;
            },
        .removeTemporary = [&] { DeleteFileA(pending.c_str()); },
    });
}

void WriteAllBytes(const std::u16string& path, std::span<const std::uint8_t> bytes) {
    DWORD writeError = ERROR_SUCCESS;
    std::string writeDetail;
    const auto write = [&](const std::string& pending) {
        FileHandle f;
        // CREATE_NEW fails if the file exists, which is why a leftover pending file is deleted
        // first. The handle closes as `write` returns, so this function no longer holds the file
        // when it is moved.
        f.h = CreateFileA(pending.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, 0);
        DWORD written = 0;
        if (f.h != INVALID_HANDLE_VALUE &&
            WriteFile(f.h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
            written == bytes.size())
            return true;
        // Code and detail are saved before the handle closes and the clean-up runs, as either may
        // replace them.
        writeError = GetLastError();
        writeDetail = detailFor(writeError);
        return false;
    };
    DWORD moveError = ERROR_SUCCESS;
    switch (SaveBeside(path, write, moveError)) {
    case win32::files::BesideResult::InPlace:
        return;
    case win32::files::BesideResult::WriteFailed:
        // Does not return, so control cannot fall into the next case.
        raiseFileError(writeError, std::move(writeDetail));
    case win32::files::BesideResult::MoveFailed:
        raiseFileError(moveError, detailFor(moveError));
    }
}

}  // namespace runtime
