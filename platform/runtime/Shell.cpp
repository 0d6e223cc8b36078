/*
 * Launches programs and pumps messages on the calling thread's current machine; with none, Shell
 * raises an error and DoEvents does nothing.
 */
#include "platform/runtime/Shell.h"

#include "platform/runtime/Error.h"
#include "platform/win32/Machine.h"
#include "platform/win32/kernel/CodePage.h"
#include "platform/win32/kernel32.h"
#include "platform/win32/user/MessagePump.h"

namespace runtime {

void Shell(const std::u16string& commandLine, int windowStyle) {
    win32::Machine* m = win32::Machine::current();
    if (m == nullptr) raiseError(err::kFileNotFound);
    const UINT r = WinExec(m->codePage().toAnsi(commandLine).c_str(), static_cast<UINT>(windowStyle));
    // WinExec returns more than 31 on success; each lower code becomes the same error.
    if (r <= 31) raiseError(err::kFileNotFound);
}

void DoEvents() {
    if (win32::Machine* m = win32::Machine::current()) win32::pumpMessages(*m);
}

}  // namespace runtime
