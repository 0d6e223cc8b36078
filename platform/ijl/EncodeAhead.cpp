#include "platform/ijl/EncodeAhead.h"

#include <pthread.h>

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
#include "platform/win32/FaultInjection.h"
#include "platform/win32/Machine.h"
#include "platform/win32/kernel/CoreShare.h"
#include "platform/win32/kernel/Event.h"
#include "platform/win32/kernel/WorkAhead.h"

namespace ijl {

namespace {

// Looks for a few microseconds whether `done` holds, before a wait that
// sleeps: a band converted meanwhile is taken without a thread's wake-up.
template <class Done>
bool lookBriefly(Done done) {
    const auto until = std::chrono::steady_clock::now() + win32::Event::kLookBeforeSleep;
    do {
        for (int i = 0; i < 16; ++i) {
#if defined(__x86_64__) || defined(__i386__)
            __builtin_ia32_pause();
#endif
            if (done()) return true;
        }
    } while (std::chrono::steady_clock::now() < until);
    return done();
}

// One machine's worker (and, with two, its converting thread) and the one
// picture they compress. Every wait sleeps: the threads on a condition
// variable or on the band count (a futex, after a few microseconds' look),
// the machine's thread on an event of its kernel (after such a look too).
class Ahead {
public:
    // With two workers, the conversion runs on a thread of its own; with
    // one, on the machine's thread as the worker compresses.
    // Left to the cores, it does the work in place while they are held by
    // other work.
    Ahead(win32::Machine& machine, int workers, bool yieldsToOtherWork)
        : machine_(machine), yieldsToOtherWork_(yieldsToOtherWork) {
        // The threads take no signals: they stay the machine's thread's, in
        // the order they come. They are made with all of them blocked, so
        // that none reaches them before they could block them themselves.
        sigset_t all, before;
        sigfillset(&all);
        pthread_sigmask(SIG_SETMASK, &all, &before);
        try {
            worker_ = std::thread([this] { work(); });
            if (workers >= 2 && converter_ != nullptr) convertThread_ = std::thread([this] { convertJobs(); });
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

    // On the machine's thread: the pixels saved become the next job, once
    // the job before (one that went unused) has ended.
    void saved(const win32::SavedPixels& pixels) {
        if (quality_ == 0 || pixels.rows == nullptr || pixels.width <= 0 || pixels.height <= 0 ||
            pixels.stride < static_cast<std::size_t>(pixels.width) * 3)
            return;
        win32::waitFor(machine_, quiet_);
        std::unique_lock lock(mutex_);
        state_ = State::Idle;
        if (win32::FaultInjection::take(machine_.faults().crowdedCores))
            pagesInPlace_ = win32::CoreShare::kPagesInPlace;
        if (pagesInPlace_ > 0) {
            --pagesInPlace_;
            return;
        }
        if (pixels.owner) {
            // Rows nobody writes any more are kept as they are.
            kept_ = pixels.owner;
            pixels_ = {};
            const std::size_t rowBytes = static_cast<std::size_t>(pixels.width) * 3;
            picture_ = BgrPicture{const_cast<unsigned char*>(pixels.rows), pixels.width, pixels.height,
                                  pixels.stride - rowBytes, pixels.bottomUp};
        } else if (!copy(pixels)) {
            return;
        }
        jobQuality_ = quality_;
        jobFails_ = win32::FaultInjection::take(machine_.faults().failCompressionAhead);
        planar_ = preparePlanes(pixels.width, pixels.height);
        bandsReady_.store(0, std::memory_order_relaxed);
        converted_.store(!planar_, std::memory_order_relaxed);
        convertQueued_ = planar_ && convertThread_.joinable();
        state_ = State::Queued;
        jobsQueued_.fetch_add(1, std::memory_order_release);
        quiet_.reset();
        lock.unlock();
        jobs_.notify_all();
        if (planar_ && !convertThread_.joinable()) convertBands();
    }

    // On the machine's thread, as pixels are about to be saved: sleeping
    // threads wake now, and are up (a wake-up takes tens of microseconds)
    // by the time the job is there. A thread that finds none within a few
    // microseconds sleeps again.
    void coming() {
        if (quality_ == 0) return;
        {
            std::lock_guard lock(mutex_);
            if (pagesInPlace_ > 0 || state_ == State::Queued || state_ == State::Running) return;
            workerExpects_ = true;
            converterExpects_ = convertThread_.joinable();
        }
        jobs_.notify_all();
    }

    // On the machine's thread: whether the job is the compression of
    // `picture` at `quality`. A job for other pixels ends unused.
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
        matched_ = samePixels(picture, kept);
        return matched_;
    }

    // On the machine's thread: the matched job's result, once it is done
    // (waited for through the machine's kernel); false when it failed.
    bool take(std::vector<unsigned char>& out) {
        if (!matched_) return false;
        matched_ = false;
        win32::waitFor(machine_, quiet_);
        std::lock_guard lock(mutex_);
        if (state_ != State::Done) return false;
        state_ = State::Idle;
        if (status_ != kIjlOk) return false;  // the bytes of a failed job are never handed over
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

    // Converts the job's bands; bandsReady_ counts them, -1 after a failure
    // or when the worker is stopping. Ends with converted_ set.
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
            const bool failed = stopping_.load(std::memory_order_relaxed) ||
                                tjEncodeYUVPlanes(converter_, from, picture_.width, pitch, 16, TJPF_BGR, into, strides,
                                                  TJSAMP_420, picture_.bottomUp ? TJFLAG_BOTTOMUP : 0) != 0;
            bandsReady_.store(failed ? -1 : band + 1, std::memory_order_release);
            bandsReady_.notify_all();
            if (failed) break;
        }
        converted_.store(true, std::memory_order_release);
        converted_.notify_all();
    }

    // On the worker: band `band` converted; false when it never will be.
    bool bandReady(int band) const {
        lookBriefly([this, band] {
            const int ready = bandsReady_.load(std::memory_order_acquire);
            return ready < 0 || ready > band;
        });
        for (;;) {
            const int ready = bandsReady_.load(std::memory_order_acquire);
            if (ready < 0) return false;
            if (ready > band) return true;
            bandsReady_.wait(ready, std::memory_order_acquire);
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
        jobs_.notify_all();
        if (convertThread_.joinable()) convertThread_.join();
        if (worker_.joinable()) worker_.join();
    }

    // A thread that coming() woke before its job was queued looks briefly
    // for it without the lock, then goes back to its wait: true when it did.
    // Either way the wake-up is spent.
    bool lookedForComingJob(std::unique_lock<std::mutex>& lock, bool& expects, bool queued) {
        const bool early = expects && !queued && !stopping_;
        expects = false;
        if (!early) return false;
        const unsigned before = jobsQueued_.load(std::memory_order_relaxed);
        lock.unlock();
        lookBriefly([this, before] { return jobsQueued_.load(std::memory_order_acquire) != before; });
        lock.lock();
        return true;
    }

    void convertJobs() {
        std::unique_lock lock(mutex_);
        for (;;) {
            jobs_.wait(lock, [this] { return stopping_ || convertQueued_ || converterExpects_; });
            if (lookedForComingJob(lock, converterExpects_, convertQueued_)) continue;
            if (stopping_ && !convertQueued_) return;
            convertQueued_ = false;
            lock.unlock();
            // Stopping, it gives up at once: the worker's wait for bands ends.
            convertBands();
            lock.lock();
        }
    }

    void work() {
        // The worker's own: set up for the next page while the machine's
        // thread gets there.
        PlanesCompression compression;
        win32::CoreShare share;
        std::unique_lock lock(mutex_);
        for (;;) {
            jobs_.wait(lock, [this] { return stopping_ || state_ == State::Queued || workerExpects_; });
            if (lookedForComingJob(lock, workerExpects_, state_ == State::Queued)) continue;
            if (stopping_) break;
            state_ = State::Running;
            const BgrPicture picture = picture_;
            const int quality = jobQuality_;
            const bool planar = planar_;
            const bool fails = jobFails_;
            lock.unlock();
            std::vector<unsigned char> result;
            IjlStatus status = kIjlEncoderFailed;
            if (planar)
                status = compression.compress(
                    planes_, quality, [this](int band) { return bandReady(band); }, result);
            // The planes and the pixels are the job's until every band is
            // converted (or the conversion gave up).
            while (!converted_.load(std::memory_order_acquire)) converted_.wait(false, std::memory_order_acquire);
            if (status != kIjlOk && !stopping_) status = encodeToBuffer(picture, quality, result);
            if (fails) {
                // The fault switch: the compression stops half-way.
                result.resize(result.size() / 2);
                status = kIjlEncoderFailed;
            }
            lock.lock();
            result_ = std::move(result);
            status_ = status;
            state_ = State::Done;
            quiet_.set();
            if (yieldsToOtherWork_) {
                lock.unlock();
                const bool crowded = share.crowdedAfterJob();
                lock.lock();
                if (crowded) pagesInPlace_ = win32::CoreShare::kPagesInPlace;
            }
            // Pages come one after another at one size and quality.
            if (planar && !stopping_) {
                lock.unlock();
                compression.prepare(picture.width, picture.height, quality);
                lock.lock();
            }
        }
        // A job queued as the machine let go is dropped.
        quiet_.set();
    }

    win32::Machine& machine_;
    const bool yieldsToOtherWork_;
    int pagesInPlace_ = 0;  // pixels saved from now on that are left to the compression in place
    int quality_ = 0;       // of the last compression into a file; 0 before the first
    bool matched_ = false;  // the job is for the compression asked for now
    std::mutex mutex_;
    std::condition_variable jobs_;  // a job for the threads, or stopping_
    // Set while neither thread holds a job: the machine's thread waits on it.
    win32::Event quiet_{true};
    State state_ = State::Idle;
    std::atomic<bool> stopping_ = false;
    // The job's pixels: rows kept from the caller, or a copy of them.
    std::shared_ptr<const std::uint8_t[]> kept_;
    std::vector<unsigned char> pixels_;
    BgrPicture picture_;
    // The job's Y, Cb and Cr, converted (by the converting thread, or by the
    // machine's thread when there is none) as the worker goes.
    tjhandle converter_ = tjInitCompress();
    bool planar_ = false;
    std::vector<unsigned char> y_, cb_, cr_;
    YccPlanes planes_;
    std::atomic<int> bandsReady_ = 0;
    std::atomic<bool> converted_ = true;
    bool convertQueued_ = false;  // for the converting thread, when there is one
    // Pixels are coming: each thread wakes and looks briefly for its job.
    bool workerExpects_ = false;
    bool converterExpects_ = false;
    std::atomic<unsigned> jobsQueued_ = 0;  // jobs queued so far, for a look without the lock
    int jobQuality_ = 0;
    bool jobFails_ = false;
    std::vector<unsigned char> result_;
    IjlStatus status_ = kIjlOk;
    std::thread worker_;  // both started once everything else is made
    std::thread convertThread_;
};

void onSaved(void* context, const win32::SavedPixels& pixels) { static_cast<Ahead*>(context)->saved(pixels); }
void onRelease(void* context) { delete static_cast<Ahead*>(context); }
void onComing(void* context) { static_cast<Ahead*>(context)->coming(); }

Ahead* aheadOf(win32::Machine& machine) {
    win32::WorkAhead& work = machine.workAhead();
    if (work.listener().saved == &onSaved) return static_cast<Ahead*>(work.listener().context);
    // The machine says how many threads the work ahead may have.
    const int workers = work.workers();
    if (workers < 1) return nullptr;
    Ahead* made = nullptr;
    try {
        made = new Ahead(machine, workers, work.threads() == win32::WorkAhead::Threads::ByCores);
    } catch (const std::exception&) {
        return nullptr;  // no thread to be had: everything is compressed in place
    }
    work.listen(win32::PixelsListener{&onSaved, &onRelease, made, &onComing});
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
    const bool taken = static_cast<Ahead*>(work.listener().context)->take(out);
    if (taken) work.noteUsed();
    return taken;
}

}  // namespace ijl
