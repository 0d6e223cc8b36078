#include "platform/win32/files/ReplaceEntry.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>

namespace win32::files {

int replaceEntry(int fromDir, const char* from, int toDir, const char* to, bool keepReplaced, bool& kept) {
    kept = false;
    if (::renameat2(fromDir, from, toDir, to, RENAME_EXCHANGE) == 0) {
        kept = keepReplaced;
        if (keepReplaced || ::unlinkat(fromDir, from, 0) == 0) return 0;
        // The replaced entry cannot go (a folder's permissions): swap back
        // and let the plain rename say what stands in the way.
        if (::renameat2(fromDir, from, toDir, to, RENAME_EXCHANGE) != 0) return errno;
    } else if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) {
        return errno;
    }
    return ::renameat(fromDir, from, toDir, to) == 0 ? 0 : errno;
}

}  // namespace win32::files
