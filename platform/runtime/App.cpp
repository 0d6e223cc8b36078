/*
 * Finds the App kept in a machine's slot; the title lookup falls back to a fresh App's default
 * without a machine.
 */
#include "platform/runtime/App.h"

#include "platform/runtime/CurrentMachine.h"
#include "platform/win32/Machine.h"

namespace runtime {

App& App::of(win32::Machine& machine) { return machine.slot<App>(); }

App& App::current() { return of(currentMachine()); }

std::u16string App::currentTitle() {
    if (win32::Machine* machine = win32::Machine::current()) return of(*machine).title;
    return App{}.title;
}

}  // namespace runtime
