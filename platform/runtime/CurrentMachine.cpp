/*
 * Looks the current machine up on each call and returns it by reference, so callers need no null
 * test.
 */
#include "platform/runtime/CurrentMachine.h"

#include <stdexcept>

#include "platform/win32/Machine.h"

namespace runtime {

win32::Machine& currentMachine() {
    win32::Machine* machine = win32::Machine::current();
    if (machine == nullptr) throw std::logic_error("a runtime call was made with no machine running");
    return *machine;
}

}  // namespace runtime
