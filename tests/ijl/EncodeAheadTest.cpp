// Pixels the machine saw saved are compressed ahead, on a second core, for
// the file write that may follow. A file written from them is byte for byte
// the one written without; any other pixels or quality are compressed as
// they are, and the result worked out ahead is left unused. Every test runs
// in each thread set-up the machine can be given: work ahead off, one
// worker, two; with it off, nothing is ever worked out ahead.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "platform/win32/FaultInjection.h"
#include "platform/win32/Machine.h"
#include "platform/win32/files/DriveTable.h"
#include "platform/win32/kernel/CoreShare.h"
#include "platform/win32/kernel/WorkAhead.h"
#include "platform/win32/kernel32.h"
#include "tests/ijl/FileFixture.h"
#include "tests/ijl/IjlTest.h"
#include "tests/ijl/MemoryCalls.h"
#include "tests/ijl/TestPictures.h"
#include "tests/support/WorkAheadSetUps.h"

namespace ijltest {
namespace {

namespace fs = std::filesystem;
using testing_support::WorkAheadThreads;

struct AheadCase {
    const char* name;
    int savedQuality;   // of the file written before the pixels are saved
    int quality;        // of the file written after
    bool otherPixel;    // the file is written from pixels one byte off those saved
    bool saveBottomUp;  // the saved pixels' rows run upwards in memory
    bool handedOver;    // the caller hands the rows over instead of keeping them
    bool used;          // the result worked out ahead is taken (when there is work ahead)
};

// A machine given one thread set-up before its first file write.
class EncodeAheadFiles : public FileFixture {
protected:
    void setUpThreads(WorkAheadThreads threads) {
        threads_ = threads;
        scope_.machine().workAhead().setThreads(threads);
    }
    bool ahead() const { return threads_ != WorkAheadThreads::Off; }
    std::vector<unsigned char> hostFile(const char* name) const { return hostBytes(folder_ / name); }
    win32::WorkAhead& work() { return scope_.machine().workAhead(); }
    void saveBottomUp(Dib& dib) {
        work().pixelsSaved(win32::SavedPixels{dib.bytes.data(), dib.width, dib.height, dib.stride(), true, nullptr});
    }
    // Saved with its rows handed over, as they are in memory: the listener
    // keeps them as they are, bottom-up.
    void handOverBottomUp(const Dib& dib) {
        auto rows = std::make_shared<std::uint8_t[]>(dib.bytes.size());
        std::copy(dib.bytes.begin(), dib.bytes.end(), rows.get());
        work().pixelsSaved(win32::SavedPixels{rows.get(), dib.width, dib.height, dib.stride(), true, rows});
    }

    WorkAheadThreads threads_ = WorkAheadThreads::ByCores;
};

class EncodeAheadInEachSetUp : public EncodeAheadFiles, public testing::WithParamInterface<WorkAheadThreads> {
protected:
    void SetUp() override {
        EncodeAheadFiles::SetUp();
        setUpThreads(GetParam());
    }
};

class EncodeAhead : public EncodeAheadFiles,
                    public testing::WithParamInterface<std::tuple<AheadCase, WorkAheadThreads>> {
protected:
    void SetUp() override {
        EncodeAheadFiles::SetUp();
        setUpThreads(std::get<1>(GetParam()));
    }
};

TEST_P(EncodeAhead, GivesTheFileWrittenWithout) {
    const AheadCase& c = std::get<0>(GetParam());
    const Picture picture = colourPicture(320, 240);
    Dib first = toDib(greyPicture(320, 240), 0, true);
    ASSERT_EQ(writeFile("C:\\Work\\first.jpg", first, c.savedQuality), kIjlOk);

    // Saved as a bitmap file holds them: bottom-up rows padded to 4 bytes,
    // or top-down without padding.
    Dib saved = toDib(picture, c.saveBottomUp ? 0 : 4, c.saveBottomUp);
    if (c.handedOver) {
        // Rows handed over are the listener's to keep: the caller lets go of them.
        auto rows = std::make_shared<std::uint8_t[]>(saved.bytes.size());
        std::copy(saved.bytes.begin(), saved.bytes.end(), rows.get());
        work().pixelsSaved(
            win32::SavedPixels{rows.get(), saved.width, saved.height, saved.stride(), saved.bottomUp, rows});
    } else {
        work().pixelsSaved(
            win32::SavedPixels{saved.bytes.data(), saved.width, saved.height, saved.stride(), saved.bottomUp, nullptr});
        saved.bytes.assign(saved.bytes.size(), 0);  // what was saved is not kept by the caller
    }

    Picture written = picture;
    if (c.otherPixel) written.bgr.back() ^= 1;
    Dib dib = toDib(written, 2, false);
    ASSERT_EQ(writeFile("C:\\Work\\page.jpg", dib, c.quality), kIjlOk);

    Dib same = toDib(written, 0, true);
    const Encoded without = writeMemory(same, c.quality);
    ASSERT_EQ(without.status, kIjlOk);
    EXPECT_EQ(hostFile("page.jpg"), without.jpeg);
    EXPECT_EQ(work().used(), c.used && ahead() ? 1u : 0u);
}

std::string aheadCaseName(const testing::TestParamInfo<std::tuple<AheadCase, WorkAheadThreads>>& info) {
    return std::string(std::get<0>(info.param).name) + "_" + testing_support::setUpName(std::get<1>(info.param));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EncodeAhead,
    testing::Combine(testing::Values(AheadCase{"TheSamePixelsBottomUp", 90, 90, false, true, false, true},
                                     AheadCase{"TheSamePixelsTopDown", 90, 90, false, false, false, true},
                                     AheadCase{"TheSamePixelsHandedOverBottomUp", 90, 90, false, true, true, true},
                                     AheadCase{"TheSamePixelsHandedOverPadded", 90, 90, false, false, true, true},
                                     AheadCase{"OneByteOff", 90, 90, true, true, false, false},
                                     AheadCase{"OneByteOffHandedOver", 90, 90, true, true, true, false},
                                     AheadCase{"AnotherQuality", 90, 75, false, true, false, false}),
                     testing_support::workAheadSetUps()),
    aheadCaseName);

// Page after page: each compression ahead is set up while the page before
// is being written, for that page's size and quality; a page of another
// size or quality gets one of its own; pages converted in bands of 16 rows
// (17 of them, or 4) from rows kept as the caller handed them over,
// bottom-up, as well as from a copy.
TEST_P(EncodeAheadInEachSetUp, PagesInARowEachGiveTheFileWrittenWithoutWhateverTheirSizeAndQuality) {
    Dib first = toDib(greyPicture(320, 240), 0, true);
    ASSERT_EQ(writeFile("C:\\Work\\first.jpg", first, 90), kIjlOk);
    struct Page {
        int width, height;
        unsigned char shift;  // makes each page's pixels its own
        int quality;
        bool used;        // false: worked out ahead at the quality of the file before
        bool handedOver;  // the rows are handed over rather than kept by the caller
    };
    const Page pages[] = {{320, 240, 0, 90, true, false},    {320, 240, 17, 90, true, true},
                          {320, 240, 101, 75, false, false}, {320, 240, 33, 75, true, false},
                          {160, 96, 5, 75, true, false},     {160, 96, 9, 75, true, true},
                          {480, 272, 7, 75, true, false},    {480, 272, 13, 75, true, true},
                          {64, 64, 21, 75, true, true},      {50, 30, 3, 75, true, false}};
    unsigned used = 0;
    for (const Page& p : pages) {
        Picture picture = colourPicture(p.width, p.height);
        for (auto& b : picture.bgr) b = static_cast<unsigned char>(b + p.shift);
        Dib saved = toDib(picture, 0, true);
        if (p.handedOver)
            handOverBottomUp(saved);
        else
            saveBottomUp(saved);
        ASSERT_EQ(writeFile("C:\\Work\\page.jpg", saved, p.quality), kIjlOk);
        const std::string page = std::to_string(p.width) + " x " + std::to_string(p.height) + ", " +
                                 std::to_string(p.shift) + ", quality " + std::to_string(p.quality);
        EXPECT_EQ(hostFile("page.jpg"), writeMemory(saved, p.quality).jpeg) << page;
        if (p.used && ahead()) ++used;
        EXPECT_EQ(work().used(), used) << page;
    }
}

// The file is opened while the pixels are being compressed: one that
// cannot be made fails the write as it would without.
TEST_P(EncodeAheadInEachSetUp, AFileThatCannotBeMadeFailsTheWriteAndTheNextPageStillGainsFromIt) {
    Dib first = toDib(greyPicture(320, 240), 0, true);
    ASSERT_EQ(writeFile("C:\\Work\\first.jpg", first, 90), kIjlOk);
    Dib dib = toDib(colourPicture(320, 240), 0, true);
    saveBottomUp(dib);
    EXPECT_EQ(writeFile("C:\\Work\\missing\\page.jpg", dib, 90), kIjlCannotOpenFile);
    EXPECT_FALSE(fs::exists(folder_ / "missing"));

    saveBottomUp(dib);
    ASSERT_EQ(writeFile("C:\\Work\\page.jpg", dib, 90), kIjlOk);
    const Encoded without = writeMemory(dib, 90);
    EXPECT_EQ(hostFile("page.jpg"), without.jpeg);
    EXPECT_EQ(work().used(), ahead() ? 1u : 0u);
}

// A compression ahead that fails (the fault switch stops it half-way, with
// half the data made) is never handed over: the page is compressed again
// in place, whole, and the next page gains from the work ahead again.
TEST_P(EncodeAheadInEachSetUp, AFailedCompressionAheadIsNeverTheFileTheNextOneIs) {
    Dib first = toDib(greyPicture(320, 240), 0, true);
    ASSERT_EQ(writeFile("C:\\Work\\first.jpg", first, 90), kIjlOk);
    for (const int size : {320, 50}) {  // converted ahead in bands, and compressed from the pixels
        SCOPED_TRACE(size);
        Dib dib = toDib(colourPicture(size, size * 3 / 4), 0, true);
        const std::uint64_t usedBefore = work().used();
        scope_.machine().faults().failCompressionAhead = 1;
        saveBottomUp(dib);
        EXPECT_EQ(scope_.machine().faults().failCompressionAhead, ahead() ? 0 : 1);
        ASSERT_EQ(writeFile("C:\\Work\\page.jpg", dib, 90), kIjlOk);
        EXPECT_EQ(hostFile("page.jpg"), writeMemory(dib, 90).jpeg);
        EXPECT_EQ(work().used(), usedBefore);

        scope_.machine().faults().failCompressionAhead = 0;
        Picture next = colourPicture(size, size * 3 / 4);
        next.bgr[0] ^= 0x40;
        Dib nextDib = toDib(next, 0, true);
        saveBottomUp(nextDib);
        ASSERT_EQ(writeFile("C:\\Work\\next.jpg", nextDib, 90), kIjlOk);
        EXPECT_EQ(hostFile("next.jpg"), writeMemory(nextDib, 90).jpeg);
        EXPECT_EQ(work().used(), usedBefore + (ahead() ? 1 : 0));
    }
}

// Cores held by other work (several runs at once): the pages saved from
// then on are compressed in place, byte for byte the same files, for a
// stretch of pages, and after it the work goes ahead again.
TEST_P(EncodeAheadInEachSetUp, CoresHeldByOtherWorkLeaveAStretchOfPagesToTheCompressionInPlace) {
    Dib first = toDib(greyPicture(64, 48), 0, true);
    ASSERT_EQ(writeFile("C:\\Work\\first.jpg", first, 90), kIjlOk);
    Picture picture = colourPicture(64, 48);
    const auto page = [&](int n) {
        picture.bgr[0] = static_cast<unsigned char>(n);
        Dib dib = toDib(picture, 0, true);
        saveBottomUp(dib);
        EXPECT_EQ(writeFile("C:\\Work\\page.jpg", dib, 90), kIjlOk) << n;
        EXPECT_EQ(hostFile("page.jpg"), writeMemory(dib, 90).jpeg) << n;
    };
    page(0);
    const std::uint64_t before = work().used();
    EXPECT_EQ(before, ahead() ? 1u : 0u);
    scope_.machine().faults().crowdedCores = 1;
    for (int n = 1; n <= win32::CoreShare::kPagesInPlace; ++n) page(n);
    EXPECT_EQ(work().used(), before) << "a page was compressed ahead while the cores were held";
    page(win32::CoreShare::kPagesInPlace + 1);
    EXPECT_EQ(work().used(), before + (ahead() ? 1 : 0)) << "the work did not go ahead again";
}

// The write waits for the work ahead through the machine's kernel, which
// runs what programs left for its idle time when it says so, and never
// when it says never; the caller's last error is its own after the write,
// whatever the programs' work did to theirs.
TEST_P(EncodeAheadInEachSetUp, TheWaitIsTheKernelsWhichDecidesWhatRunsMeanwhile) {
    Dib first = toDib(greyPicture(320, 240), 0, true);
    ASSERT_EQ(writeFile("C:\\Work\\first.jpg", first, 90), kIjlOk);
    Dib dib = toDib(colourPicture(320, 240), 0, true);
    int ran = 0;
    const int program = 0;  // the owner the task is left under
    using When = win32::WorkAhead::WaitingTasks;
    std::vector<DWORD> errors;  // after the save, and after the write
    for (const When when : {When::Never, When::Always}) {
        work().setWaitingTasks(when);
        work().whileWaiting(&program, [&] {
            ++ran;
            SetLastError(4321);
        });
        const std::string file = when == When::Never ? "never.jpg" : "always.jpg";
        SetLastError(77);
        saveBottomUp(dib);
        errors.push_back(GetLastError());
        ASSERT_EQ(writeFile(("C:\\Work\\" + file).c_str(), dib, 90), kIjlOk);
        errors.push_back(GetLastError());
        EXPECT_EQ(hostFile(file.c_str()), writeMemory(dib, 90).jpeg);
        work().dropWaiting(&program);
    }
    // The task changed its last error, not the caller's.
    ASSERT_EQ(errors.size(), 4u);
    EXPECT_EQ(errors[0], 77u);
    EXPECT_EQ(errors[2], 77u);
    EXPECT_EQ(errors[3], errors[1]);
    // Without work ahead there is nothing to wait for.
    EXPECT_EQ(ran, ahead() ? 1 : 0);
    EXPECT_EQ(work().tasksDone(), ahead() ? 1u : 0u);
}

// Told that pixels are coming, the threads wake ahead of them; when none
// come they sleep again, and the pixels saved later are still the job.
TEST_P(EncodeAheadInEachSetUp, ThreadsWokenForPixelsThatDoNotComeSleepAgain) {
    using std::chrono::microseconds;
    const auto othersCpu = [] {
        rusage self{}, thread{};
        getrusage(RUSAGE_SELF, &self);
        getrusage(RUSAGE_THREAD, &thread);
        const auto total = [](const rusage& u) {
            return microseconds(u.ru_utime.tv_sec * 1000000LL + u.ru_utime.tv_usec + u.ru_stime.tv_sec * 1000000LL +
                                u.ru_stime.tv_usec);
        };
        return total(self) - total(thread);
    };
    Dib first = toDib(greyPicture(320, 240), 0, true);
    ASSERT_EQ(writeFile("C:\\Work\\first.jpg", first, 90), kIjlOk);
    Dib dib = toDib(colourPicture(320, 240), 0, true);

    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const microseconds before = othersCpu();
    constexpr int kFalseStarts = 100;
    for (int i = 0; i < kFalseStarts; ++i) {
        work().pixelsComing();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const microseconds spent = othersCpu() - before;
    // A wake-up and a look of a few microseconds each; a thread that kept
    // looking until the pixels came would spend the whole time.
    EXPECT_LT(spent.count(), kFalseStarts * 1000 / 4) << "the threads did not sleep again";

    work().pixelsComing();
    saveBottomUp(dib);
    ASSERT_EQ(writeFile("C:\\Work\\page.jpg", dib, 90), kIjlOk);
    EXPECT_EQ(hostFile("page.jpg"), writeMemory(dib, 90).jpeg);
    EXPECT_EQ(work().used(), ahead() ? 1u : 0u);
}

// Between pages the threads sleep. Pages written with short gaps between
// them (the machine's thread at its other work): the threads' processor
// time is about that of the compressions, with nothing for the waits in the
// gaps (a worker that looked for its next job for a millisecond a gap, as
// they once did, would spend more on that than on its compressions).
TEST_P(EncodeAheadInEachSetUp, ThreadsWithNothingToDoSleep) {
    using std::chrono::microseconds;
    const auto cpu = [](int who) {
        rusage usage{};
        getrusage(who, &usage);
        return microseconds(usage.ru_utime.tv_sec * 1000000LL + usage.ru_utime.tv_usec +
                            usage.ru_stime.tv_sec * 1000000LL + usage.ru_stime.tv_usec);
    };
    Dib first = toDib(greyPicture(320, 240), 0, true);
    ASSERT_EQ(writeFile("C:\\Work\\first.jpg", first, 90), kIjlOk);
    Dib dib = toDib(colourPicture(320, 240), 0, true);
    constexpr int kPages = 30;
    const microseconds inPlaceBefore = cpu(RUSAGE_THREAD);
    for (int i = 0; i < kPages; ++i) ASSERT_EQ(writeMemory(dib, 90).status, kIjlOk);
    const microseconds inPlace = cpu(RUSAGE_THREAD) - inPlaceBefore;

    const microseconds othersBefore = cpu(RUSAGE_SELF) - cpu(RUSAGE_THREAD);
    for (int i = 0; i < kPages; ++i) {
        saveBottomUp(dib);
        ASSERT_EQ(writeFile("C:\\Work\\page.jpg", dib, 90), kIjlOk);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const microseconds others = cpu(RUSAGE_SELF) - cpu(RUSAGE_THREAD) - othersBefore;
    EXPECT_EQ(work().used(), ahead() ? static_cast<unsigned>(kPages) : 0u);
    EXPECT_LT(others.count(), inPlace.count() * 3 / 2 + 10000)
        << "the compressions in place took " << inPlace.count() << " us";
}

INSTANTIATE_TEST_SUITE_P(SetUps, EncodeAheadInEachSetUp, testing_support::workAheadSetUps(),
                         testing_support::setUpParamName);

TEST(EncodeAheadLife, NothingIsWorkedOutBeforeTheFirstFileWrite) {
    win32::MachineScope scope;
    scope.machine().workAhead().setThreads(WorkAheadThreads::TwoWorkers);
    const Picture picture = colourPicture(64, 48);
    Dib saved = toDib(picture, 0, true);
    scope.machine().workAhead().pixelsSaved(
        win32::SavedPixels{saved.bytes.data(), saved.width, saved.height, saved.stride(), true, nullptr});
    EXPECT_EQ(scope.machine().workAhead().listener().saved, nullptr);
}

}  // namespace
}  // namespace ijltest
