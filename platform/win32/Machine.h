// The emulated machine: one object holds all of its state, that of the
// layers above included (in typed slots this layer knows nothing of). The API
// functions act on the current machine of the calling thread; every run and
// every test makes a fresh one.
#pragma once

#include <memory>
#include <utility>
#include <vector>

namespace win32 {

class DriveTable;
class Clock;
class CodePage;
class ObjectTable;
class Desktop;
class InputQueue;
class ProgramTable;
class ModuleTable;
class WorkAhead;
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

    // The machine the API functions act on in this thread; nullptr when
    // none. Only a MachineScope changes it.
    static Machine* current();

    DriveTable& drives();
    Clock& clock();
    CodePage& codePage();
    // Inline: nearly every API call starts with these two.
    ObjectTable& objects() { return *objects_; }
    Desktop& desktop() { return *desktop_; }
    InputQueue& input();
    ProgramTable& programs();
    ModuleTable& modules();
    WorkAhead& workAhead();
    Clipboard& clipboard();
    Hooks& hooks();
    StockObjects& stock();
    FaultInjection& faults();
    // The latest file call that failed, with its paths and the host's reason.
    FileFailure& lastFileFailure();

    unsigned long lastError() const { return lastError_; }
    void setLastError(unsigned long code) { lastError_ = code; }

    // The state of type T that a layer above keeps for this machine, made
    // (value-initialised) on first use and destroyed with the machine, after
    // its programs have ended and before its own tables go.
    template <class T>
    T& slot() {
        const void* key = &SlotKey<T>::id;
        for (auto& [k, held] : slots_)
            if (k == key) return *static_cast<T*>(held.get());
        SlotPtr made(new T{}, [](void* p) { delete static_cast<T*>(p); });
        T& value = *static_cast<T*>(made.get());
        slots_.emplace_back(key, std::move(made));
        return value;
    }

private:
    friend class MachineScope;
    static void makeCurrent(Machine* machine);

    // One address per slot type: its key. Each type is reached from one
    // library (through a function of its own, as App::of), so that a module
    // loaded apart never sees another key for it.
    template <class T>
    struct SlotKey {
        static constexpr char id = 0;
    };
    using SlotPtr = std::unique_ptr<void, void (*)(void*)>;

    // Emptied before the tables go; declared before them, so that even a slot
    // made while they go outlives them.
    std::vector<std::pair<const void*, SlotPtr>> slots_;
    struct State;
    std::unique_ptr<State> state_;
    ObjectTable* objects_ = nullptr;  // in state_
    Desktop* desktop_ = nullptr;      // in state_
    unsigned long lastError_ = 0;
};

// Makes a fresh machine current in this thread for its lifetime and restores
// the previous one.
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
