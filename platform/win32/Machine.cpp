#include "platform/win32/Machine.h"

#include "platform/win32/FaultInjection.h"
#include "platform/win32/Hooks.h"
#include "platform/win32/ObjectTable.h"
#include "platform/win32/files/DriveTable.h"
#include "platform/win32/files/FileFailure.h"
#include "platform/win32/gdi/GdiObjects.h"
#include "platform/win32/gdi/Stock.h"
#include "platform/win32/kernel/Clock.h"
#include "platform/win32/kernel/CodePage.h"
#include "platform/win32/kernel/ModuleTable.h"
#include "platform/win32/kernel/ProgramTable.h"
#include "platform/win32/kernel/WorkAhead.h"
#include "platform/win32/user/Clipboard.h"
#include "platform/win32/user/Desktop.h"
#include "platform/win32/user/InputQueue.h"

namespace win32 {

namespace {
// Per thread, so that machines on two threads run side by side. Every API
// function reads it: initial-exec puts it in the static TLS block (the
// library is loaded with the program that links it), where a read is one
// instruction rather than a call.
[[gnu::tls_model("initial-exec")]] thread_local Machine* tCurrent = nullptr;
}  // namespace

struct Machine::State {
    ObjectTable objects;
    Desktop desktop{objects};
    DriveTable drives;
    Clock clock;
    CodePage codePage{1251};
    InputQueue input;
    ProgramTable programs;
    ModuleTable modules;
    // After the modules: its listener, whose code is a module's, goes first.
    WorkAhead workAhead;
    Clipboard clipboard;
    Hooks hooks;
    StockObjects stock;
    FaultInjection faults;
    FileFailure fileFailure;
};

Machine::Machine() : state_(std::make_unique<State>()), objects_(&state_->objects), desktop_(&state_->desktop) {
    gdi::createStockObjects(*this);
    // Folders the file layer keeps open are opened beneath their drive again
    // after each yield, when others may have moved them.
    state_->hooks.afterPump.add([this] { state_->drives.newStretch(); });
}

Machine::~Machine() {
    // Programs own windows; end them while the tables still exist.
    state_->programs.endAll();
    // What the layers above keep may refer to the tables; it goes first, the
    // latest made first.
    while (!slots_.empty()) slots_.pop_back();
    if (tCurrent == this) tCurrent = nullptr;
}

Machine* Machine::current() { return tCurrent; }
void Machine::makeCurrent(Machine* machine) { tCurrent = machine; }

DriveTable& Machine::drives() { return state_->drives; }
Clock& Machine::clock() { return state_->clock; }
CodePage& Machine::codePage() { return state_->codePage; }
InputQueue& Machine::input() { return state_->input; }
ProgramTable& Machine::programs() { return state_->programs; }
ModuleTable& Machine::modules() { return state_->modules; }
WorkAhead& Machine::workAhead() { return state_->workAhead; }
Clipboard& Machine::clipboard() { return state_->clipboard; }
Hooks& Machine::hooks() { return state_->hooks; }
StockObjects& Machine::stock() { return state_->stock; }
FaultInjection& Machine::faults() { return state_->faults; }
FileFailure& Machine::lastFileFailure() { return state_->fileFailure; }

MachineScope::MachineScope() : machine_(std::make_unique<Machine>()), previous_(Machine::current()) {
    Machine::makeCurrent(machine_.get());
}

MachineScope::~MachineScope() {
    machine_.reset();
    Machine::makeCurrent(previous_);
}

}  // namespace win32
