/*
 * Moves whole files between memory and disk through Win32 file calls and turns the failures it
 * meets into an IjlStatus. A read opens the file and then loops in chunks until a read brings
 * nothing more. Both writers create the file first and share one routine, which asks a callback
 * for the bytes if there is one, writes them, closes the file and deletes it when one of these
 * steps reports failure. The open handle has a single owner, so it is also closed on early returns
 * and exceptions.
 */
#include "platform/ijl/FileIo.h"

#include <algorithm>
#include <new>
#include <stdexcept>

#include "platform/win32/kernel32.h"

namespace ijl {
namespace {

constexpr std::size_t kChunkBytes = 64 * 1024;

// Not copyable, so one handle is never closed by two owners. The destructor drops the result of
// closing, which is why a writer calls close() itself to learn of a failure.
class OpenFile {
public:
    explicit OpenFile(HANDLE handle) : handle_(handle) {}
    ~OpenFile() { close(); }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;

    bool isOpen() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != 0; }
    HANDLE handle() const { return handle_; }
    bool close() {
        // A second call finds nothing open and reports success, so the destructor does nothing
        // after an explicit close.
        if (!isOpen()) {
            return true;
        }
        const BOOL closed = CloseHandle(handle_);
        handle_ = INVALID_HANDLE_VALUE;
        return closed != FALSE;
    }

private:
    HANDLE handle_;
};

IjlStatus readAll(HANDLE file, std::vector<unsigned char>& contents) {
    // The size only sizes the first allocation; reading goes on to the end.
    DWORD sizeHigh = 0;
    const DWORD sizeLow = GetFileSize(file, &sizeHigh);
    // 0xFFFFFFFF is also what GetFileSize returns on failure. Then, and for files of 4 GiB or
    // more, nothing is reserved and the vector grows as it is filled.
    if (sizeHigh == 0 && sizeLow != 0xFFFFFFFFu) {
        contents.reserve(sizeLow);
    }
    std::size_t used = 0;
    for (;;) {
        // The target range must exist before ReadFile fills it. With full reads, a file of 100000
        // bytes sizes the vector to 65536, 131072 and 165536, and the final resize trims it to
        // 100000.
        contents.resize(used + kChunkBytes);
        DWORD read = 0;
        if (ReadFile(file, contents.data() + used, static_cast<DWORD>(kChunkBytes), &read, nullptr) == FALSE) {
            return kIjlFileReadError;
        }
        used += read;
        // Only a read of zero bytes is the end; a short read just moves `used` on.
        if (read == 0) {
            break;
        }
    }
    contents.resize(used);
    return kIjlOk;
}

IjlStatus writeAll(HANDLE file, std::span<const unsigned char> data) {
    while (!data.empty()) {
        const auto toWrite = static_cast<DWORD>(std::min(data.size(), kChunkBytes));
        DWORD written = 0;
        // A short write counts as failure and is not retried. Empty data never enters the loop,
        // which leaves an empty file and success.
        if (WriteFile(file, data.data(), toWrite, &written, nullptr) == FALSE || written != toWrite) {
            return kIjlFileWriteError;
        }
        data = data.subspan(written);
    }
    return kIjlOk;
}

}  // namespace

IjlStatus readWholeFile(const char* path, std::vector<unsigned char>& contents) {
    OpenFile file(CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, 0));
    if (!file.isOpen()) {
        return kIjlCannotOpenFile;
    }
    try {
        return readAll(file.handle(), contents);
    } catch (const std::bad_alloc&) {
        return kIjlOutOfMemory;
    } catch (const std::length_error&) {
        return kIjlOutOfMemory;
    }
}

namespace {

// Writes `data` (the produced data when there is none) into the open file.
IjlStatus writeOpen(const char* path, OpenFile& file, std::span<const unsigned char> data,
                    const std::function<IjlStatus(std::vector<unsigned char>&)>* produce) {
    std::vector<unsigned char> produced;
    if (produce != nullptr) {
        const IjlStatus made = (*produce)(produced);
        if (made != kIjlOk) {
            // The file was opened without sharing, so by Win32 rules it must be closed before it
            // can be deleted.
            file.close();
            DeleteFileA(path);
            return made;
        }
        data = produced;
    }
    const IjlStatus written = writeAll(file.handle(), data);
    // A failed close may mean the data never reached the disk.
    const bool closed = file.close();
    if (written != kIjlOk || !closed) {
        DeleteFileA(path);
        return kIjlFileWriteError;
    }
    return kIjlOk;
}

HANDLE createForWriting(const char* path) {
    // CREATE_ALWAYS empties an existing file at once: its old contents are gone before a callback
    // has produced the new ones.
    return CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, 0);
}

}  // namespace

IjlStatus writeWholeFile(const char* path, std::span<const unsigned char> data) {
    OpenFile file(createForWriting(path));
    if (!file.isOpen()) {
        return kIjlCannotOpenFile;
    }
    return writeOpen(path, file, data, nullptr);
}

IjlStatus writeWholeFile(const char* path, const std::function<IjlStatus(std::vector<unsigned char>&)>& produce) {
    OpenFile file(createForWriting(path));
    if (!file.isOpen()) {
        return kIjlCannotOpenFile;
    }
    return writeOpen(path, file, {}, &produce);
}

}  // namespace ijl
