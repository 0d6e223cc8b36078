/*
 * Runs the caller's steps in a fixed order and reports which one failed; a temporary that was not
 * fully written is never moved.
 */
#include "platform/win32/files/WriteBeside.h"

namespace win32::files {

BesideResult writeBeside(const BesideSteps& steps) {
    steps.clearLeftover();
    BesideResult result = BesideResult::InPlace;
    if (!steps.writeTemporary()) {
        result = BesideResult::WriteFailed;
    } else if (!steps.moveIntoPlace()) {
        result = BesideResult::MoveFailed;
    }
    if (result != BesideResult::InPlace) steps.removeTemporary();
    return result;
}

}  // namespace win32::files
