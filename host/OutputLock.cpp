#include "host/OutputLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace host {

OutputLock::~OutputLock() {
    if (fd_ >= 0) ::close(fd_);
}

win32::Result<void> OutputLock::take(const std::filesystem::path& dir) {
    if (fd_ >= 0) return {};
    // A lock on the folder's own descriptor writes nothing into it, and it
    // belongs to the inode, so every path that leads to the folder meets it.
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return win32::Failure{std::strerror(errno)};
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        ::close(fd);
        return win32::Failure{err == EWOULDBLOCK ? "another folivex run is writing into it" : std::strerror(err)};
    }
    fd_ = fd;
    return {};
}

}  // namespace host
