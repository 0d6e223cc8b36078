#include "platform/win32/kernel/WorkAhead.h"

#include <sched.h>

#include <cstdlib>
#include <string_view>
#include <thread>

#include "platform/win32/Machine.h"
#include "platform/win32/kernel/Event.h"

namespace win32 {

namespace {

WorkAhead::Threads threadsFromEnvironment() {
    const char* value = std::getenv("FOLIVEX_WORK_AHEAD");
    if (value == nullptr) return WorkAhead::Threads::ByCores;
    const std::string_view v(value);
    if (v == "off" || v == "0") return WorkAhead::Threads::Off;
    if (v == "1") return WorkAhead::Threads::OneWorker;
    if (v == "2") return WorkAhead::Threads::TwoWorkers;
    return WorkAhead::Threads::ByCores;
}

// The cores this process may run on.
int usableCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) return CPU_COUNT(&set);
    return static_cast<int>(std::thread::hardware_concurrency());
}

}  // namespace

WorkAhead::WorkAhead() : threads_(threadsFromEnvironment()) {}

int WorkAhead::workers() const {
    switch (threads_) {
    case Threads::Off:
        return 0;
    case Threads::OneWorker:
        return 1;
    case Threads::TwoWorkers:
        return 2;
    case Threads::ByCores:
        break;
    }
    const int cores = usableCores();
    return cores < 2 ? 0 : 1;
}

void WorkAhead::runWaitingTasks(const Event& event) {
    if (waitingWhen_ == WaitingTasks::Never) return;
    const bool always = waitingWhen_ == WaitingTasks::Always;
    // Tasks left while these run wait for the next wait.
    auto tasks = std::exchange(waitingTasks_, {});
    std::size_t done = 0;
    for (; done < tasks.size() && (always || !event.isSet()); ++done) tasks[done].second();
    tasksDone_ += done;
    // Those the wait had no time for stay, unless their owner left new ones.
    for (std::size_t i = done; i < tasks.size(); ++i) {
        const void* owner = tasks[i].first;
        const bool replaced = std::any_of(waitingTasks_.begin(), waitingTasks_.end(),
                                          [owner](const auto& t) { return t.first == owner; });
        if (!replaced) waitingTasks_.push_back(std::move(tasks[i]));
    }
}

void waitFor(Machine& machine, const Event& event) {
    WorkAhead& work = machine.workAhead();
    if (!work.waitingTasks_.empty() && (work.waitingWhen_ == WorkAhead::WaitingTasks::Always || !event.isSet())) {
        // The tasks are other programs' work: what the waiting program sees
        // of the machine's state (its last error) is kept for it.
        const unsigned long error = machine.lastError();
        work.runWaitingTasks(event);
        machine.setLastError(error);
    }
    event.block();
}

}  // namespace win32
