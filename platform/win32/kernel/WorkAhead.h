// Work done ahead, on other cores, and the machine's waits for it.
//
// A library may start work early, on threads of its own, for a call it
// expects soon. The machine tells of the pixels it sees saved; a library
// that may be asked to compress the same pixels can start on them at once
// and check, when the call comes, that it is given the very same pixels.
// Nothing a program sees changes: the call gives what it would have given,
// sooner. The listener's code is the library's: the machine drops the
// listener, and so ends its work, before any module is unloaded and before
// it ends.
//
// A call that needs such work done waits for it as a Windows program waits
// on an object: through the kernel (win32::waitFor on an Event the worker
// sets). The kernel decides what else runs on the machine's thread
// meanwhile: work programs left for the machine's idle time (Notepad's next
// page), each task once, in the program's own state. The library that
// waits runs no other program's code itself.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace win32 {

class Machine;
class Event;

struct SavedPixels {
    const std::uint8_t* rows = nullptr;  // 3 bytes a pixel (B, G, R)
    int width = 0;
    int height = 0;
    std::size_t stride = 0;  // bytes from one row in memory to the next
    bool bottomUp = false;   // the first row in memory is the picture's bottom row
    // When set, holds the rows, which nobody writes any more: a listener may
    // keep them through it rather than copy them.
    std::shared_ptr<const std::uint8_t[]> owner;
};

struct PixelsListener {
    // Called on the machine's thread; keeps `pixels.rows` only through
    // `pixels.owner`.
    void (*saved)(void* context, const SavedPixels& pixels) = nullptr;
    // The listener is dropped: its work ends and `context` goes.
    void (*release)(void* context) = nullptr;
    void* context = nullptr;
    // Called on the machine's thread when pixels are about to be saved
    // (`saved` follows unless the save fails): threads that sleep may wake
    // now, so that they are up by the time the pixels are there.
    void (*coming)(void* context) = nullptr;
};

// The machine's thread waits until `event` is set. Meanwhile the kernel
// runs the programs' idle work (when WorkAhead::waitingTasks says so); the
// waiting program's last error is what it was. On the machine's thread only.
void waitFor(Machine& machine, const Event& event);

class WorkAhead {
public:
    // The threads are set from FOLIVEX_WORK_AHEAD when it is there: `off`,
    // `1` (one worker) or `2` (two); otherwise they follow the cores.
    WorkAhead();
    ~WorkAhead() { forget(); }
    WorkAhead(const WorkAhead&) = delete;
    WorkAhead& operator=(const WorkAhead&) = delete;

    // How many threads a library may start for work ahead: none below two
    // usable cores (work ahead would only take turns with the work it is
    // for), one with two or more. The setting holds for listeners
    // made from then on; tests use it to run every set-up on any machine.
    enum class Threads { ByCores, Off, OneWorker, TwoWorkers };
    void setThreads(Threads threads) { threads_ = threads; }
    Threads threads() const { return threads_; }
    int workers() const;

    // Replaces the listener (the earlier one is released).
    void listen(PixelsListener listener) {
        forget();
        listener_ = listener;
    }
    const PixelsListener& listener() const { return listener_; }
    void forget() {
        const PixelsListener gone = listener_;
        listener_ = {};
        if (gone.release != nullptr) gone.release(gone.context);
    }

    void pixelsComing() const {
        if (listener_.coming != nullptr) listener_.coming(listener_.context);
    }
    void pixelsSaved(const SavedPixels& pixels) const {
        if (listener_.saved != nullptr) listener_.saved(listener_.context, pixels);
    }

    // `task` is done in the machine's idle time, at its thread's next wait
    // for work ahead, in place of any task `owner` left before. A task leaves
    // everything a program can see as it was: it prepares what its owner
    // will show.
    void whileWaiting(const void* owner, std::function<void()> task) {
        dropWaiting(owner);
        waitingTasks_.emplace_back(owner, std::move(task));
    }
    void dropWaiting(const void* owner) {
        std::erase_if(waitingTasks_, [owner](const auto& t) { return t.first == owner; });
    }
    // When a wait runs the tasks: when it has to wait (the machine's way),
    // or, for tests that want one way every time, at every wait, or never.
    enum class WaitingTasks { AtAWait, Always, Never };
    void setWaitingTasks(WaitingTasks when) { waitingWhen_ = when; }
    WaitingTasks waitingTasks() const { return waitingWhen_; }
    std::uint64_t tasksDone() const { return tasksDone_; }

    // Calls whose result was worked out ahead, for those who measure.
    void noteUsed() { ++used_; }
    std::uint64_t used() const { return used_; }

private:
    friend void waitFor(Machine& machine, const Event& event);
    // The tasks left, each done once, while `event` is not set (any time,
    // under WaitingTasks::Always).
    void runWaitingTasks(const Event& event);

    PixelsListener listener_;
    Threads threads_ = Threads::ByCores;
    std::vector<std::pair<const void*, std::function<void()>>> waitingTasks_;
    WaitingTasks waitingWhen_ = WaitingTasks::AtAWait;
    std::uint64_t tasksDone_ = 0;
    std::uint64_t used_ = 0;
};

}  // namespace win32
