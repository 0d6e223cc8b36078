// The machine's account of its latest failed file call: which file and what
// the host's file system said, so that an error raised for it can name both.
#pragma once

#include <cstdint>
#include <string>

namespace win32 {

struct FileFailure {
    std::uint64_t serial = 0;  // counts failures; 0 = none yet
    unsigned long code = 0;    // the Windows error the call reported
    std::u16string windowsPath;
    std::string hostPath;
    std::string reason;  // "No space left on device", "it is read-only", ...
};

}  // namespace win32
