/*
 * Routes libjpeg's callbacks into an ErrorTrap: a fatal error becomes an IjlStatus kept in the
 * trap, and control jumps back to the caller's setjmp, which reads it there.
 */
#include "platform/ijl/ErrorTrap.h"

#include <jerror.h>

namespace ijl {
namespace {

ErrorTrap& trapOf(j_common_ptr cinfo) { return *reinterpret_cast<ErrorTrap*>(cinfo->err); }

IjlStatus statusForError(const ErrorTrap& trap) {
    switch (trap.manager.msg_code) {
    case JERR_OUT_OF_MEMORY:
        return kIjlOutOfMemory;
    case JERR_IMAGE_TOO_BIG:
    case JERR_CONVERSION_NOTIMPL:
        return kIjlUnsupported;
    default:
        return trap.errorStatus;
    }
}

[[noreturn]] void onError(j_common_ptr cinfo) { failOperation(cinfo, statusForError(trapOf(cinfo))); }

void onMessage(j_common_ptr cinfo, int level) {
    // Level -1 is a warning about damaged data; higher levels are traces.
    ErrorTrap& trap = trapOf(cinfo);
    if (level < 0) {
        // libjpeg's default handler keeps this count, so its replacement has to.
        ++trap.manager.num_warnings;
        if (trap.failOnWarning) {
            failOperation(cinfo, trap.warningStatus);
        }
    }
}

// The library has no console; messages are reported as statuses only.
void onOutput(j_common_ptr) {}

}  // namespace

jpeg_error_mgr* armErrorTrap(ErrorTrap& trap) {
    // Fills in the default handlers, so the three below must be set after it.
    jpeg_std_error(&trap.manager);
    trap.manager.error_exit = onError;
    trap.manager.emit_message = onMessage;
    trap.manager.output_message = onOutput;
    trap.status = kIjlOk;
    return &trap.manager;
}

void failOperation(j_common_ptr cinfo, IjlStatus status) {
    ErrorTrap& trap = trapOf(cinfo);
    trap.status = status;
    // The jump must cross no frame holding an object whose destructor has work to do.
    std::longjmp(trap.jump, 1);
}

}  // namespace ijl
