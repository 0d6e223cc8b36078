// Turns libjpeg's fatal errors, and optionally its warnings, into a status
// and a jump back to the caller instead of an exit.
#pragma once

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

#include "platform/ijl/ijl.h"

namespace ijl {

struct ErrorTrap {
    jpeg_error_mgr manager;  // first, so libjpeg's err pointer leads back here
    std::jmp_buf jump;
    // Status reported for a libjpeg error that has no more precise meaning.
    IjlStatus errorStatus = kIjlInvalidJpeg;
    // Warnings (corrupt or truncated data) end the operation with this status
    // when set; otherwise they are ignored.
    bool failOnWarning = false;
    IjlStatus warningStatus = kIjlCorruptData;
    // The status of the jump that ended the operation.
    IjlStatus status = kIjlOk;
};

// Prepares the trap and returns the error manager to store in cinfo.err.
// The caller must setjmp(trap.jump) before its first libjpeg call.
jpeg_error_mgr* armErrorTrap(ErrorTrap& trap);

// Ends the current libjpeg operation with `status` (from a callback).
[[noreturn]] void failOperation(j_common_ptr cinfo, IjlStatus status);

}  // namespace ijl
