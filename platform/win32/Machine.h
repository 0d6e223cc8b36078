// The emulated machine: one object holds all of its state. The API
// functions act on the current machine; every test makes a fresh one.
#pragma once

#include <memory>

namespace win32 {

class DriveTable;
class Clock;
class CodePage;
class ObjectTable;
class Desktop;
class InputQueue;
class ProgramTable;
class ModuleTable;
class Clipboard;
class Hooks;
struct StockObjects;
struct FaultInjection;
struct FileFailure;

class Machine {
public:
    Machine();
    ~Machine();
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    // The machine the API functions act on; nullptr when none.
    static Machine* current();
    static void setCurrent(Machine* machine);

    DriveTable& drives();
    Clock& clock();
    CodePage& codePage();
    ObjectTable& objects();
    Desktop& desktop();
    InputQueue& input();
    ProgramTable& programs();
    ModuleTable& modules();
    Clipboard& clipboard();
    Hooks& hooks();
    StockObjects& stock();
    FaultInjection& faults();
    // The latest file call that failed, with its paths and the host's reason.
    FileFailure& lastFileFailure();

    unsigned long lastError() const { return lastError_; }
    void setLastError(unsigned long code) { lastError_ = code; }

private:
    struct State;
    std::unique_ptr<State> state_;
    unsigned long lastError_ = 0;
};

// Makes a fresh machine current for its lifetime and restores the previous one.
class MachineScope {
public:
    MachineScope();
    ~MachineScope();
    MachineScope(const MachineScope&) = delete;
    MachineScope& operator=(const MachineScope&) = delete;
    Machine& machine() { return *machine_; }

private:
    std::unique_ptr<Machine> machine_;
    Machine* previous_;
};

}  // namespace win32
