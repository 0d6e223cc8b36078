#include "platform/notepad/engine/MappedFile.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace notepad {

namespace {

win32::Failure failure(const char* what, const std::filesystem::path& path, int code) {
    return {std::string("cannot ") + what + " " + path.string() + ": " + std::strerror(code)};
}

// Closes the descriptor on every way out; the mapping outlives it.
struct Descriptor {
    int fd;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
};

}  // namespace

MappedFile::MappedFile(const std::uint8_t* data, std::uint64_t size, std::filesystem::path path, const FileStamp& stamp)
    : data_(data), size_(size), path_(std::move(path)), stamp_(stamp) {}

win32::Result<std::unique_ptr<MappedFile>> MappedFile::open(const std::filesystem::path& path) {
    // Non-blocking, so that a FIFO given by mistake fails below instead of waiting
    // for a writer.
    Descriptor file{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)};
    if (file.fd < 0) return failure("open", path, errno);
    struct stat st {};
    if (::fstat(file.fd, &st) != 0) return failure("open", path, errno);
    if (S_ISDIR(st.st_mode)) return failure("open", path, EISDIR);
    if (!S_ISREG(st.st_mode)) return win32::Failure{"cannot open " + path.string() + ": not a regular file"};
    const std::optional<FileStamp> stamp = stampOf(file.fd);
    if (!stamp) return failure("open", path, errno);
    const auto size = static_cast<std::uint64_t>(st.st_size);
    if (size == 0) return std::unique_ptr<MappedFile>(new MappedFile(nullptr, 0, path, *stamp));

    void* p = ::mmap(nullptr, static_cast<std::size_t>(size), PROT_READ, MAP_PRIVATE, file.fd, 0);
    if (p == MAP_FAILED) return failure("map", path, errno);
    std::unique_ptr<MappedFile> mapped(new MappedFile(static_cast<const std::uint8_t*>(p), size, path, *stamp));
    mapped->guard_ = std::make_unique<MappingGuard>(p, static_cast<std::size_t>(size));
    if (!mapped->guard_->valid())
        return win32::Failure{"cannot map " + path.string() + ": too many documents are open at once"};
    return mapped;
}

MappedFile::~MappedFile() {
    // The guard goes first: no fault is taken for ours once the pages are gone.
    guard_.reset();
    if (data_) ::munmap(const_cast<std::uint8_t*>(data_), static_cast<std::size_t>(size_));
}

std::optional<FileChange> MappedFile::change() const {
    if (auto c = changeSince(stamp_, path_)) return c;
    // Size and times unchanged and still a read faulted: the bytes could not be read.
    if (guard_ && guard_->faulted()) return FileChange{size_, size_, false, true};
    return std::nullopt;
}

}  // namespace notepad
