#include "platform/win32/files/OldTail.h"

#include <sys/stat.h>
#include <unistd.h>

namespace win32::files {

void settle(OldTail& tail) {
    if (!tail.pending()) return;
    if (!tail.refuseCut && ::ftruncate(tail.fd, static_cast<off_t>(tail.written)) == 0) {
        tail.size = tail.written;
        return;
    }
    // Only the file this handle made goes, never one put at its name since.
    struct stat open {
    }, named{};
    if (::fstat(tail.fd, &open) == 0 && ::lstat(tail.host.c_str(), &named) == 0 && open.st_ino == named.st_ino &&
        open.st_dev == named.st_dev)
        ::unlink(tail.host.c_str());
    tail.size = tail.written;
    tail.failed = true;
}

}  // namespace win32::files
