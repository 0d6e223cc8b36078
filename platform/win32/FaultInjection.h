// Test switches: the next few calls of a function fail as they would on a
// system out of resources, or a full disk, or under permissions that bind
// even the superuser. Each planned failure is used up by one call.
#pragma once

#include <cerrno>
#include <cstdint>

namespace win32 {

struct FaultInjection {
    int failGetDC = 0;
    int failCreateCompatibleDC = 0;

    // The next compressions worked out ahead, on a library's own thread,
    // fail part-way: they end with an error and half a picture's data.
    int failCompressionAhead = 0;
    // The next pixels saved find the cores held by other work: the work
    // ahead is done in place for a while (CoreShare.h).
    int crowdedCores = 0;
    // The next cuts of a spare's bytes left past the end of a new file fail
    // (as on a failing disk).
    int failCut = 0;

    // A write that stops part-way, as on a full disk or at a file-size
    // limit: the `file`-th file opened for writing from now on (1 = the
    // next) takes `atByte` bytes, then its write fails with `error`.
    struct WriteFault {
        int file = 0;
        std::int64_t atByte = 0;
        int error = ENOSPC;
    } write;

    // Folders and files without the owner's write bit refuse changes the
    // way they refuse an ordinary user, also when the tests run as root.
    bool permissionsBindRoot = false;

    // True when the call must fail; uses up one planned failure.
    static bool take(int& planned) {
        if (planned <= 0) return false;
        --planned;
        return true;
    }
};

}  // namespace win32
