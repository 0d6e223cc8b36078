// What a machine keeps for the layers above it, which machine is current in
// which thread, and hooks removed one by one.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/win32/Hooks.h"
#include "platform/win32/Machine.h"
#include "platform/win32/kernel/ProgramTable.h"

namespace win32test {
namespace {

// Checks state whose life is tied to a machine or a scope. Slots are made on first request and end
// with their machine, the current machine is tracked per thread and restored as scopes close, and
// hooks run in the order added until removed by id. Nested blocks end scopes at chosen points so
// the effects can be checked while outer ones still live.
struct Counter {
    int value = 0;
};

// Tells when it goes, and whether its machine's programs had ended by then.
struct Witness {
    // The slot makes the witness with no arguments, so the test fills these in afterwards; with no
    // log the destructor stays silent.
    std::vector<std::string>* log = nullptr;
    win32::Machine* machine = nullptr;
    ~Witness() {
        if (log == nullptr) return;
        log->push_back(machine->programs().running().empty() ? "gone after programs" : "gone early");
    }
};

TEST(MachineSlots, EachTypeIsMadeOnceZeroedPerMachineAndGoesWithItsMachine) {
    std::vector<std::string> log;
    {
        win32::MachineScope a;
        Counter& counter = a.machine().slot<Counter>();
        EXPECT_EQ(counter.value, 0);
        counter.value = 7;
        // The same address shows that a second request finds the first object instead of making
        // another.
        EXPECT_EQ(&a.machine().slot<Counter>(), &counter);
        EXPECT_EQ(a.machine().slot<Counter>().value, 7);
        {
            win32::MachineScope b;
            EXPECT_EQ(b.machine().slot<Counter>().value, 0) << "another machine has its own";
            Witness& witness = b.machine().slot<Witness>();
            witness.machine = &b.machine();
            witness.log = &log;
        }
        ASSERT_EQ(log, std::vector<std::string>{"gone after programs"});
        EXPECT_EQ(a.machine().slot<Counter>().value, 7);
    }
    win32::MachineScope c;
    EXPECT_EQ(c.machine().slot<Counter>().value, 0) << "a later machine starts afresh, at whatever address";
}

TEST(CurrentMachine, IsPerThreadAndRestoredWhenAScopeEnds) {
    EXPECT_EQ(win32::Machine::current(), nullptr);
    win32::MachineScope outer;
    ASSERT_EQ(win32::Machine::current(), &outer.machine());
    {
        win32::MachineScope inner;
        EXPECT_EQ(win32::Machine::current(), &inner.machine());
    }
    EXPECT_EQ(win32::Machine::current(), &outer.machine());

    // Starts non-null, so the null checked later can only have come from the new thread.
    win32::Machine* seenBefore = &outer.machine();
    win32::Machine* seenInside = nullptr;
    std::thread other([&] {
        seenBefore = win32::Machine::current();
        win32::MachineScope own;
        seenInside = win32::Machine::current();
        EXPECT_EQ(seenInside, &own.machine());
    });
    // Joining first makes it sound to read what the thread wrote through its references.
    other.join();
    EXPECT_EQ(seenBefore, nullptr) << "a new thread has no machine";
    EXPECT_NE(seenInside, nullptr);
    EXPECT_EQ(win32::Machine::current(), &outer.machine()) << "the other thread's scope left this one's alone";
}

TEST(AfterPumpHooks, AreRemovedByTheIdTheyWereAddedWith) {
    win32::HookList hooks;
    std::string calls;
    const win32::HookId a = hooks.add([&] { calls += 'a'; });
    const win32::HookId b = hooks.add([&] { calls += 'b'; });
    // Its id is dropped, so this hook stays and runs in all three rounds.
    hooks.add([&] { calls += 'c'; });
    EXPECT_NE(a, b);
    hooks.run();
    EXPECT_EQ(calls, "abc");
    hooks.remove(b);
    hooks.remove(b);  // once gone, removing it again takes nothing else
    hooks.run();
    EXPECT_EQ(calls, "abcac");
    hooks.remove(a);
    const win32::HookId d = hooks.add([&] { calls += 'd'; });
    EXPECT_NE(d, a) << "ids are not reused";
    hooks.run();
    // The last round adds "cd" to "abcac": a and b are gone, and d runs after c because it was
    // added later.
    EXPECT_EQ(calls, "abcaccd");
}

}  // namespace
}  // namespace win32test
