// A wait for work on another thread is the kernel's: the machine's thread
// sleeps on an event that the other thread sets, and the kernel runs what
// programs left for its idle time meanwhile, as its setting says, in their
// own state.
#include <sched.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <time.h>

#include <chrono>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/win32/kernel/CoreShare.h"
#include "platform/win32/kernel/Event.h"
#include "platform/win32/kernel/WorkAhead.h"
#include "platform/win32/kernel32.h"
#include "tests/win32/MachineTest.h"

namespace {

using namespace std::chrono_literals;
using When = win32::WorkAhead::WaitingTasks;

class KernelWait : public win32test::MachineTest {
protected:
    win32::WorkAhead& work() { return machine.workAhead(); }
};

std::chrono::microseconds threadCpu() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return std::chrono::microseconds(usage.ru_utime.tv_sec * 1000000LL + usage.ru_utime.tv_usec +
                                     usage.ru_stime.tv_sec * 1000000LL + usage.ru_stime.tv_usec);
}

TEST_F(KernelWait, AWaitSleepsUntilAnotherThreadSetsTheEvent) {
    win32::Event done;
    EXPECT_FALSE(done.isSet());
    const auto cpuBefore = threadCpu();
    const auto start = std::chrono::steady_clock::now();
    std::thread worker([&] {
        std::this_thread::sleep_for(100ms);
        done.set();
    });
    win32::waitFor(machine, done);
    const auto waited = std::chrono::steady_clock::now() - start;
    const auto cpu = threadCpu() - cpuBefore;
    worker.join();
    EXPECT_TRUE(done.isSet());
    EXPECT_GE(waited, 100ms);
    EXPECT_LT(cpu, 5ms) << "the waiting thread spent processor time on the wait";
    // Set, it stays set until reset.
    win32::waitFor(machine, done);
    done.reset();
    EXPECT_FALSE(done.isSet());
}

TEST_F(KernelWait, TheIdleWorkRunsOnceAtAWaitThatHasToWaitInTheProgramsOwnState) {
    int ran = 0, replaced = 0;
    const int notepad = 0, other = 0;
    // The event below is set only once the idle work has begun (or after a
    // long while, when it never does), however late this thread is scheduled.
    std::promise<void> begun;
    work().whileWaiting(&notepad, [&] { ++replaced; });
    work().whileWaiting(&notepad, [&] {
        ++ran;
        SetLastError(5);
        begun.set_value();
    });
    win32::Event done(true);
    SetLastError(123);
    win32::waitFor(machine, done);  // nothing to wait for: the work stays
    EXPECT_EQ(ran, 0);

    win32::Event later;
    std::future<void> begins = begun.get_future();
    std::thread worker([&] {
        begins.wait_for(10s);
        later.set();
    });
    win32::waitFor(machine, later);
    worker.join();
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(replaced, 0) << "a program's later task takes the place of its earlier one";
    EXPECT_EQ(GetLastError(), 123u);
    EXPECT_EQ(work().tasksDone(), 1u);

    // Done once: the next wait has nothing left of it.
    later.reset();
    std::thread again([&] { later.set(); });
    win32::waitFor(machine, later);
    again.join();
    EXPECT_EQ(ran, 1);

    // A task dropped by its owner never runs; another's still does.
    work().whileWaiting(&notepad, [&] { ++ran; });
    work().whileWaiting(&other, [&] { ran += 10; });
    work().dropWaiting(&notepad);
    work().setWaitingTasks(When::Always);
    win32::waitFor(machine, done);
    EXPECT_EQ(ran, 11);
}

TEST_F(KernelWait, NeverMeansNeverAndAlwaysMeansEvenWhenTheEventIsSet) {
    int ran = 0;
    const int owner = 0;
    win32::Event done(true);
    work().setWaitingTasks(When::Always);
    work().whileWaiting(&owner, [&] { ++ran; });
    win32::waitFor(machine, done);
    EXPECT_EQ(ran, 1);

    work().setWaitingTasks(When::Never);
    work().whileWaiting(&owner, [&] { ++ran; });
    win32::Event later;
    std::thread worker([&] {
        std::this_thread::sleep_for(10ms);
        later.set();
    });
    win32::waitFor(machine, later);
    worker.join();
    EXPECT_EQ(ran, 1);
}

TEST_F(KernelWait, TheThreadSetUpIsTheMachinesSetting) {
    using Threads = win32::WorkAhead::Threads;
    work().setThreads(Threads::Off);
    EXPECT_EQ(work().workers(), 0);
    work().setThreads(Threads::OneWorker);
    EXPECT_EQ(work().workers(), 1);
    work().setThreads(Threads::TwoWorkers);
    EXPECT_EQ(work().workers(), 2);
}

// Left to the cores, the work ahead takes none below two that the process
// may run on, one with two or more (a second worker converting beside it
// cost more than it gave). The cases this machine cannot
// give the test thread are left out; one core it always can.
TEST_F(KernelWait, LeftToTheCoresTheWorkersFollowTheCoresTheProcessMayRunOn) {
    cpu_set_t before;
    ASSERT_EQ(sched_getaffinity(0, sizeof before, &before), 0);
    std::vector<int> allowed;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &before)) allowed.push_back(cpu);
    ASSERT_FALSE(allowed.empty());
    work().setThreads(win32::WorkAhead::Threads::ByCores);
    const struct {
        int cores;
        int workers;
    } cases[] = {{1, 0}, {2, 1}, {3, 1}, {4, 1}};
    int tried = 0;
    for (const auto& c : cases) {
        if (c.cores > static_cast<int>(allowed.size())) continue;
        cpu_set_t set;
        CPU_ZERO(&set);
        for (int i = 0; i < c.cores; ++i) CPU_SET(allowed[static_cast<std::size_t>(i)], &set);
        ASSERT_EQ(sched_setaffinity(0, sizeof set, &set), 0);
        EXPECT_EQ(work().workers(), c.workers) << c.cores << " cores";
        ++tried;
    }
    ASSERT_EQ(sched_setaffinity(0, sizeof before, &before), 0);
    EXPECT_GE(tried, 1);
}

// FOLIVEX_WORK_AHEAD sets a machine's threads from its start: `off` (or
// `0`), `1`, `2`; anything else, or nothing, leaves them to the cores.
TEST(WorkAheadSwitch, TheEnvironmentSetsTheThreadsOfAMachineMadeAfter) {
    using Threads = win32::WorkAhead::Threads;
    const char* was = std::getenv("FOLIVEX_WORK_AHEAD");
    const std::optional<std::string> saved = was != nullptr ? std::optional<std::string>(was) : std::nullopt;
    const struct {
        const char* value;  // nullptr: not set
        Threads threads;
    } cases[] = {{"off", Threads::Off},      {"0", Threads::Off},        {"1", Threads::OneWorker},
                 {"2", Threads::TwoWorkers}, {"3", Threads::ByCores},    {"on", Threads::ByCores},
                 {"", Threads::ByCores},     {nullptr, Threads::ByCores}};
    for (const auto& c : cases) {
        if (c.value != nullptr)
            setenv("FOLIVEX_WORK_AHEAD", c.value, 1);
        else
            unsetenv("FOLIVEX_WORK_AHEAD");
        const win32::WorkAhead work;
        EXPECT_EQ(work.threads(), c.threads) << (c.value != nullptr ? c.value : "(not set)");
    }
    if (saved)
        setenv("FOLIVEX_WORK_AHEAD", saved->c_str(), 1);
    else
        unsetenv("FOLIVEX_WORK_AHEAD");
}

}  // namespace

namespace win32test {
namespace {

// A thread's share of the cores: its time on one grows with the work it
// does, and not while it sleeps.
TEST(CoreShareTimes, AThreadsTimeOnACoreIsItsWork) {
    const auto before = win32::threadCoreTimes();
    if (!before) GTEST_SKIP() << "this kernel keeps no scheduler counts for threads";
    const auto cpu = [] {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
    };
    const auto started = cpu();
    volatile unsigned sink = 0;
    while (cpu() - started < std::chrono::milliseconds(20)) sink = sink + 1;
    const auto worked = win32::threadCoreTimes();
    ASSERT_TRUE(worked);
    EXPECT_GE(worked->ranNanos - before->ranNanos, 19'000'000u);
    EXPECT_LT(worked->ranNanos - before->ranNanos, 2'000'000'000u);

    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    const auto slept = win32::threadCoreTimes();
    ASSERT_TRUE(slept);
    // (Its wait for a core after the sleep depends on what else runs.)
    EXPECT_LT(slept->ranNanos - worked->ranNanos, 10'000'000u) << "the sleep was counted as work";
}

}  // namespace
}  // namespace win32test
