#include "platform/ijl/EncodeAhead.h"

#include <pthread.h>
#include <sched.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <thread>

#include <turbojpeg.h>

#include "platform/ijl/Encoder.h"
#include "platform/win32/Machine.h"
#include "platform/win32/kernel/WorkAhead.h"

namespace ijl {

namespace {

void pauseBriefly() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#else
    std::this_thread::yield();
#endif
}

// One machine's worker and the one picture it compresses.
class Ahead {
public:
    // With a third core to spare, the conversion runs on a thread of its own.
    explicit Ahead(bool convertApart) {
        // The threads take no signals: they stay the machine's thread's, in
        // the order they come. They are made with all of them blocked, so
        // that none reaches them before they could block them themselves.
        sigset_t all, before;
        sigfillset(&all);
        pthread_sigmask(SIG_SETMASK, &all, &before);
        try {
            worker_ = std::thread([this] { work(); });
            if (convertApart && converter_ != nullptr) convertThread_ = std::thread([this] { convertJobs(); });
        } catch (...) {
            stop();
            pthread_sigmask(SIG_SETMASK, &before, nullptr);
            throw;
        }
        pthread_sigmask(SIG_SETMASK, &before, nullptr);
    }
    ~Ahead() {
        stop();
        if (converter_ != nullptr) tjDestroy(converter_);
    }
    Ahead(const Ahead&) = delete;
    Ahead& operator=(const Ahead&) = delete;

    void setQuality(int quality) { quality_ = quality; }

    // On the machine's thread: the pixels saved become the next job.
    void saved(const win32::SavedPixels& pixels) {
        if (quality_ == 0 || pixels.rows == nullptr || pixels.width <= 0 || pixels.height <= 0 ||
            pixels.stride < static_cast<std::size_t>(pixels.width) * 3)
            return;
        std::unique_lock lock(mutex_);
        waitFor(lock, kLongWait, [this] { return state_ != State::Running && !convertQueued_ && !converting_; });
        if (pixels.owner) {
            // Rows nobody writes any more are kept as they are.
            kept_ = pixels.owner;
            pixels_ = {};
            const std::size_t rowBytes = static_cast<std::size_t>(pixels.width) * 3;
            picture_ = BgrPicture{const_cast<unsigned char*>(pixels.rows), pixels.width, pixels.height,
                                  pixels.stride - rowBytes, pixels.bottomUp};
        } else if (!copy(pixels)) {
            state_ = State::Idle;
            return;
        }
        jobQuality_ = quality_;
        planar_ = preparePlanes(pixels.width, pixels.height);
        bandsReady_ = 0;
        state_ = State::Queued;
        lock.unlock();
        changed_.notify_all();
        if (!planar_) return;
        if (convertThread_.joinable()) {
            lock.lock();
            convertQueued_ = true;
            lock.unlock();
            changed_.notify_all();
        } else {
            convertBands();
        }
    }

    // On the machine's thread: whether the job is the compression of
    // `picture` at `quality`. A job for other pixels is dropped.
    bool match(const BgrPicture& picture, int quality) {
        matched_ = false;
        std::unique_lock lock(mutex_);
        if (state_ == State::Idle || quality != jobQuality_ || picture.width != picture_.width ||
            picture.height != picture_.height)
            return false;
        const BgrPicture kept = picture_;
        // The job only reads the pixels kept, and nothing else writes them
        // while it runs: they are compared beside it.
        lock.unlock();
        const bool same = samePixels(picture, kept);
        lock.lock();
        if (!same) {
            // A job not started yet is dropped; one running ends unused.
            if (state_ == State::Queued) state_ = State::Idle;
            return false;
        }
        matched_ = true;
        return true;
    }

    // Whether take() would wait for the matched job.
    bool busy() const { return matched_ && state_ != State::Done; }

    // The matched job's result, once it is done; false when it failed.
    bool take(std::vector<unsigned char>& out) {
        if (!matched_) return false;
        matched_ = false;
        std::unique_lock lock(mutex_);
        waitFor(lock, kLongWait, [this] { return state_ == State::Done; });
        state_ = State::Idle;
        if (status_ != kIjlOk) return false;
        out = std::move(result_);
        result_ = {};
        return true;
    }

private:
    enum class State { Idle, Queued, Running, Done };

    // The caller's rows, kept top-down without padding.
    bool copy(const win32::SavedPixels& pixels) {
        kept_.reset();
        const std::size_t rowBytes = static_cast<std::size_t>(pixels.width) * 3;
        try {
            pixels_.resize(rowBytes * static_cast<std::size_t>(pixels.height));
        } catch (const std::bad_alloc&) {
            return false;
        }
        for (int y = 0; y < pixels.height; ++y) {
            const int memoryRow = pixels.bottomUp ? pixels.height - 1 - y : y;
            std::memcpy(pixels_.data() + rowBytes * static_cast<std::size_t>(y),
                        pixels.rows + pixels.stride * static_cast<std::size_t>(memoryRow), rowBytes);
        }
        picture_ = BgrPicture{pixels_.data(), pixels.width, pixels.height, 0, false};
        return true;
    }

    // Waits look for a while before they sleep: the other side's next step
    // is a fraction of a millisecond away, less than what waking a sleeping
    // thread can take. The state changes under the lock; it is read without.
    static constexpr std::chrono::microseconds kLongWait{2000};      // the rest of a compression
    static constexpr std::chrono::microseconds kNextPageWait{1000};  // the worker, for the next page
    template <class Ready>
    void waitFor(std::unique_lock<std::mutex>& lock, std::chrono::microseconds look, Ready ready) {
        if (ready()) return;
        lock.unlock();
        const auto until = std::chrono::steady_clock::now() + look;
        for (unsigned spins = 1; !ready(); ++spins) {
            pauseBriefly();
            // The clock is read now and then, not at every look.
            if (spins % 64 == 0 && std::chrono::steady_clock::now() >= until) break;
        }
        lock.lock();
        changed_.wait(lock, ready);
    }

    // Pictures the encoder takes in whole 16-row bands are converted to Y,
    // Cb and Cr first, band after band, while the worker compresses the
    // bands done: the conversion is the library's own, so the data are
    // those of a compression from the pixels.
    bool preparePlanes(int width, int height) {
        if (converter_ == nullptr || width % 16 != 0 || height % 16 != 0) return false;
        const auto w = static_cast<std::size_t>(width);
        const auto h = static_cast<std::size_t>(height);
        try {
            y_.resize(w * h);
            cb_.resize(w / 2 * (h / 2));
            cr_.resize(w / 2 * (h / 2));
        } catch (const std::bad_alloc&) {
            return false;
        }
        planes_ = YccPlanes{y_.data(), cb_.data(), cr_.data(), width, height, w, w / 2};
        return true;
    }

    void convertBands() {
        const int pitch = static_cast<int>(picture_.stride());
        int strides[3] = {static_cast<int>(planes_.yStride), static_cast<int>(planes_.cStride),
                          static_cast<int>(planes_.cStride)};
        for (int band = 0; band * 16 < picture_.height; ++band) {
            unsigned char* into[3] = {planes_.y + planes_.yStride * static_cast<std::size_t>(band) * 16,
                                      planes_.cb + planes_.cStride * static_cast<std::size_t>(band) * 8,
                                      planes_.cr + planes_.cStride * static_cast<std::size_t>(band) * 8};
            // A band of rows that run upwards starts in memory at its bottom row.
            const unsigned char* from = picture_.row(picture_.bottomUp ? band * 16 + 15 : band * 16);
            if (tjEncodeYUVPlanes(converter_, from, picture_.width, pitch, 16, TJPF_BGR, into, strides, TJSAMP_420,
                                  picture_.bottomUp ? TJFLAG_BOTTOMUP : 0) != 0) {
                bandsReady_.store(-1, std::memory_order_release);
                return;
            }
            bandsReady_.store(band + 1, std::memory_order_release);
        }
    }

    // On the worker: band `band` converted; false when the conversion failed.
    bool bandReady(int band) const {
        for (;;) {
            const int ready = bandsReady_.load(std::memory_order_acquire);
            if (ready < 0 || stopping_) return false;
            if (ready > band) return true;
            pauseBriefly();
        }
    }

    static bool samePixels(const BgrPicture& picture, const BgrPicture& kept) {
        const std::size_t rowBytes = static_cast<std::size_t>(picture.width) * 3;
        for (int y = 0; y < picture.height; ++y)
            if (std::memcmp(picture.row(y), kept.row(y), rowBytes) != 0) return false;
        return true;
    }

    void stop() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        changed_.notify_all();
        if (worker_.joinable()) worker_.join();
        if (convertThread_.joinable()) convertThread_.join();
    }

    void convertJobs() {
        std::unique_lock lock(mutex_);
        for (;;) {
            waitFor(lock, kNextPageWait, [this] { return stopping_ || convertQueued_; });
            if (stopping_) {
                bandsReady_.store(-1, std::memory_order_release);  // a compression waiting for bands gives up
                return;
            }
            convertQueued_ = false;
            converting_ = true;
            lock.unlock();
            convertBands();
            lock.lock();
            converting_ = false;
            changed_.notify_all();
        }
    }

    void work() {
        // The worker's own: set up for the next page while the machine's
        // thread gets there.
        PlanesCompression compression;
        std::unique_lock lock(mutex_);
        for (;;) {
            waitFor(lock, kNextPageWait, [this] { return stopping_ || state_ == State::Queued; });
            if (stopping_) return;
            state_ = State::Running;
            const BgrPicture picture = picture_;
            const int quality = jobQuality_;
            const bool planar = planar_;
            lock.unlock();
            std::vector<unsigned char> result;
            IjlStatus status = kIjlEncoderFailed;
            if (planar)
                status = compression.compress(
                    planes_, quality, [this](int band) { return bandReady(band); }, result);
            if (status != kIjlOk && !stopping_) status = encodeToBuffer(picture, quality, result);
            lock.lock();
            result_ = std::move(result);
            status_ = status;
            state_ = State::Done;
            changed_.notify_all();
            // Pages come one after another at one size and quality.
            if (planar && !stopping_) {
                lock.unlock();
                compression.prepare(picture.width, picture.height, quality);
                lock.lock();
            }
        }
    }

    int quality_ = 0;       // of the last compression into a file; 0 before the first
    bool matched_ = false;  // the job is for the compression asked for now
    std::mutex mutex_;
    std::condition_variable changed_;
    std::atomic<State> state_ = State::Idle;
    std::atomic<bool> stopping_ = false;
    // The job's pixels: rows kept from the caller, or a copy of them.
    std::shared_ptr<const std::uint8_t[]> kept_;
    std::vector<unsigned char> pixels_;
    BgrPicture picture_;
    // The job's Y, Cb and Cr, converted (by the converting thread, or by the
    // machine's thread when there is none) as the worker goes; bandsReady_
    // counts the bands done, -1 after a failure.
    tjhandle converter_ = tjInitCompress();
    bool planar_ = false;
    std::vector<unsigned char> y_, cb_, cr_;
    YccPlanes planes_;
    std::atomic<int> bandsReady_ = 0;
    std::atomic<bool> convertQueued_ = false;  // for the converting thread, when there is one
    std::atomic<bool> converting_ = false;
    int jobQuality_ = 0;
    std::vector<unsigned char> result_;
    IjlStatus status_ = kIjlOk;
    std::thread worker_;  // both started once everything else is made
    std::thread convertThread_;
};

void onSaved(void* context, const win32::SavedPixels& pixels) { static_cast<Ahead*>(context)->saved(pixels); }
void onRelease(void* context) { delete static_cast<Ahead*>(context); }

// The cores this process may run on.
int usableCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) return CPU_COUNT(&set);
    return static_cast<int>(std::thread::hardware_concurrency());
}

Ahead* aheadOf(win32::Machine& machine) {
    win32::WorkAhead& work = machine.workAhead();
    if (work.listener().saved == &onSaved) return static_cast<Ahead*>(work.listener().context);
    // On one core, work ahead would only take turns with the work it is for.
    static const int cores = usableCores();
    if (cores < 2) return nullptr;
    Ahead* made = nullptr;
    try {
        made = new Ahead(cores >= 3);
    } catch (const std::exception&) {
        return nullptr;  // no thread to be had: everything is compressed in place
    }
    work.listen(win32::PixelsListener{&onSaved, &onRelease, made});
    return made;
}

}  // namespace

bool encodingAhead(win32::Machine& machine, const BgrPicture& picture, int quality) {
    Ahead* ahead = aheadOf(machine);
    if (ahead == nullptr) return false;
    const bool matched = ahead->match(picture, quality);
    ahead->setQuality(quality);
    return matched;
}

bool takeEncodedAhead(win32::Machine& machine, std::vector<unsigned char>& out) {
    win32::WorkAhead& work = machine.workAhead();
    if (work.listener().saved != &onSaved) return false;
    Ahead& ahead = *static_cast<Ahead*>(work.listener().context);
    if (work.doesWaitingTasks(ahead.busy())) {
        // The programs' work left for a wait is done before the wait; the
        // call's own error code stays.
        const unsigned long error = machine.lastError();
        work.waiting();
        machine.setLastError(error);
    }
    const bool taken = ahead.take(out);
    if (taken) work.noteUsed();
    return taken;
}

}  // namespace ijl
