#include "platform/notepad/engine/MappedFile.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace notepad {

namespace {

std::string failure(const char* what, const std::filesystem::path& path, int code) {
    return std::string("cannot ") + what + " " + path.string() + ": " + std::strerror(code);
}

// Closes the descriptor on every way out; the mapping outlives it.
struct Descriptor {
    int fd;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
};

}  // namespace

std::unique_ptr<MappedFile> MappedFile::open(const std::filesystem::path& path, std::string& error) {
    // Non-blocking, so that a FIFO given by mistake fails below instead of waiting
    // for a writer.
    Descriptor file{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)};
    if (file.fd < 0) {
        error = failure("open", path, errno);
        return nullptr;
    }
    struct stat st {};
    if (::fstat(file.fd, &st) != 0) {
        error = failure("open", path, errno);
        return nullptr;
    }
    if (S_ISDIR(st.st_mode)) {
        error = failure("open", path, EISDIR);
        return nullptr;
    }
    if (!S_ISREG(st.st_mode)) {
        error = "cannot open " + path.string() + ": not a regular file";
        return nullptr;
    }
    const auto size = static_cast<std::uint64_t>(st.st_size);
    if (size == 0) return std::unique_ptr<MappedFile>(new MappedFile(nullptr, 0));

    void* p = ::mmap(nullptr, static_cast<std::size_t>(size), PROT_READ, MAP_PRIVATE, file.fd, 0);
    if (p == MAP_FAILED) {
        error = failure("map", path, errno);
        return nullptr;
    }
    return std::unique_ptr<MappedFile>(new MappedFile(static_cast<const std::uint8_t*>(p), size));
}

MappedFile::~MappedFile() {
    if (data_) ::munmap(const_cast<std::uint8_t*>(data_), static_cast<std::size_t>(size_));
}

}  // namespace notepad
