// Work a library starts early, on a second core, for a call it expects
// soon. The machine tells of the pixels it sees saved; a library that may be
// asked to compress the same pixels can start on them at once and check,
// when the call comes, that it is given the very same pixels. Nothing a
// program sees changes: the call gives what it would have given, sooner.
//
// The listener's code is the library's: the machine drops the listener, and
// so ends its work, before any module is unloaded and before it ends.
//
// The other way round, a program may leave work for the machine's thread to
// do while it waits for such a library: work the program would otherwise do
// when it is next asked, done now that the thread has nothing else to do.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace win32 {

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
};

class WorkAhead {
public:
    WorkAhead() = default;
    ~WorkAhead() { forget(); }
    WorkAhead(const WorkAhead&) = delete;
    WorkAhead& operator=(const WorkAhead&) = delete;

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

    void pixelsSaved(const SavedPixels& pixels) const {
        if (listener_.saved != nullptr) listener_.saved(listener_.context, pixels);
    }

    // `task` is done at the machine's thread's next wait for work ahead, in
    // place of any task `owner` left before. A task leaves everything a
    // program can see as it was: it prepares what its owner will show.
    void whileWaiting(const void* owner, std::function<void()> task) {
        dropWaiting(owner);
        waitingTasks_.emplace_back(owner, std::move(task));
    }
    void dropWaiting(const void* owner) {
        std::erase_if(waitingTasks_, [owner](const auto& t) { return t.first == owner; });
    }
    // On the machine's thread, about to wait: does the tasks left, each once.
    void waiting() {
        auto tasks = std::exchange(waitingTasks_, {});
        for (auto& [owner, task] : tasks) task();
        tasksDone_ += tasks.size();
    }
    // When the tasks are done: at a wait (the machine's way), or, for tests
    // that want one way every time, whenever work ahead is taken, or never.
    enum class WaitingTasks { AtAWait, Always, Never };
    void setWaitingTasks(WaitingTasks when) { waitingWhen_ = when; }
    bool doesWaitingTasks(bool waits) const {
        return waitingWhen_ == WaitingTasks::Always || (waitingWhen_ == WaitingTasks::AtAWait && waits);
    }
    std::uint64_t tasksDone() const { return tasksDone_; }

    // Calls whose result was worked out ahead, for those who measure.
    void noteUsed() { ++used_; }
    std::uint64_t used() const { return used_; }

private:
    PixelsListener listener_;
    std::vector<std::pair<const void*, std::function<void()>>> waitingTasks_;
    WaitingTasks waitingWhen_ = WaitingTasks::AtAWait;
    std::uint64_t tasksDone_ = 0;
    std::uint64_t used_ = 0;
};

}  // namespace win32
