// One run per output folder: a run holds a lock on the folder itself, so a
// second run on it, under any spelling of its path, is turned away at once.
#pragma once

#include <filesystem>

#include "platform/win32/Result.h"

namespace host {

class OutputLock {
public:
    OutputLock() = default;
    ~OutputLock();
    OutputLock(const OutputLock&) = delete;
    OutputLock& operator=(const OutputLock&) = delete;

    // Locks the existing folder `dir`, or says why not: another run holds it
    // or it cannot be opened. Taking a lock already held is a no-op.
    win32::Result<void> take(const std::filesystem::path& dir);

    bool held() const { return fd_ >= 0; }
    // The locked folder, open for reading; -1 before take.
    int fd() const { return fd_; }

private:
    int fd_ = -1;
};

}  // namespace host
