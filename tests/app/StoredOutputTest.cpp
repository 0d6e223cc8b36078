// What a run leaves is kept as digests: the bytes, times and attributes of
// every page file and the final screen, for the bundled sample at every font
// size and for a 2000-page book. Work beneath the program (its machine, its
// files, its pixels) must not change any of it; a change that means to, such
// as a new line layout, makes the digests anew:
//   FOLIVEX_STORE_DIGESTS=1 build/tests/bin/app_tests --gtest_filter='SetUps/StoredOutput.*/AheadOff'
#include <sys/stat.h>
#include <sys/xattr.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

#include "RunFixture.h"
#include "app/Form1.h"
#include "platform/win32/FaultInjection.h"
#include "platform/win32/Machine.h"
#include "platform/win32/gdi32.h"
#include "platform/win32/kernel/Clock.h"
#include "platform/win32/kernel/WorkAhead.h"
#include "platform/win32/user32.h"
#include "support/WorkAheadSetUps.h"

namespace app_tests {
namespace {

const fs::path kDigestFile = fs::path(FOLIVEX_TESTS_DIR) / "app" / "stored-output.txt";

// FNV-1a, 64 bits: enough to tell outputs apart, and the same everywhere.
class Digest {
public:
    void add(const void* data, std::size_t size) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < size; ++i) hash_ = (hash_ ^ p[i]) * 0x100000001B3ull;
    }
    template <class T>
    void addValue(const T& v) {
        add(&v, sizeof v);
    }
    std::string text() const {
        char out[17];
        std::snprintf(out, sizeof out, "%016llx", static_cast<unsigned long long>(hash_));
        return out;
    }

private:
    std::uint64_t hash_ = 0xCBF29CE484222325ull;
};

void addFile(Digest& d, const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    d.add(bytes.data(), bytes.size());
    struct stat st {};
    ::stat(file.c_str(), &st);
    d.addValue(static_cast<std::int64_t>(st.st_mtim.tv_sec));
    d.addValue(static_cast<std::int64_t>(st.st_mtim.tv_nsec));
    d.addValue(static_cast<std::uint32_t>(st.st_mode & 0777));
    for (const char* name : {"user.folivex.created", "user.folivex.attributes"}) {
        char value[16] = {};
        const ssize_t n = ::getxattr(file.c_str(), name, value, sizeof value);
        if (n > 0) d.add(value, static_cast<std::size_t>(n));
    }
}

// The screen as the program leaves it, read through the screen's DC.
void addScreen(Digest& d) {
    RECT screenRect{};
    GetWindowRect(GetDesktopWindow(), &screenRect);
    const int width = screenRect.right - screenRect.left, height = screenRect.bottom - screenRect.top;
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = width;
    bi.bmiHeader.biHeight = height;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 24;
    bi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    const HBITMAP dib = CreateDIBSection(0, &bi, DIB_RGB_COLORS, &bits, 0, 0);
    const HDC mem = CreateCompatibleDC(0);
    const HGDIOBJ old = SelectObject(mem, dib);
    const HDC screen = GetDC(0);
    BitBlt(mem, 0, 0, width, height, screen, 0, 0, SRCCOPY);
    ReleaseDC(0, screen);
    d.add(bits, static_cast<std::size_t>((width * 3 + 3) / 4 * 4) * static_cast<std::size_t>(height));
    SelectObject(mem, old);
    DeleteDC(mem);
    DeleteObject(dib);
}

std::map<std::string, std::string> storedDigests() {
    std::map<std::string, std::string> stored;
    std::ifstream in(kDigestFile);
    for (std::string name, digest; in >> name >> digest;) stored[name] = digest;
    return stored;
}

// Each test runs in each thread set-up of the work ahead (off, one worker,
// two): the digests are the same.
class StoredOutput : public RunFixture, public testing::WithParamInterface<testing_support::WorkAheadThreads> {
protected:
    // Runs the document and compares (or, when asked, stores) its digest.
    // `tasks` says when the work programs leave for the machine's waits is
    // done (Notepad's next page, drawn ahead); with `failAheadAfter`, the
    // compression worked out ahead for the page after that many fails.
    void check(const std::string& name, const fs::path& document, int fontSize,
               win32::WorkAhead::WaitingTasks tasks = win32::WorkAhead::WaitingTasks::AtAWait, int failAheadAfter = 0) {
        host::SessionConfig c = config(document);
        c.outDir = dir / name;
        fs::create_directories(c.outDir);
        c.notepad.pixelSize = fontSize;
        Digest screen;
        host::HeadlessOptions options;
        // A clock that stands still between the program's own date changes,
        // so that every time a file gets is the same in every run.
        bool frozen = false, failureArmed = false;
        options.onYield = [&](win32::Machine& m, app::Form1& form) {
            if (!frozen) {
                m.clock().freeze(kStartTicks);
                m.workAhead().setWaitingTasks(tasks);
                m.workAhead().setThreads(GetParam());
            }
            frozen = true;
            if (failAheadAfter > 0 && !failureArmed && form.lastPageIndex() == 10000 + failAheadAfter - 1) {
                m.faults().failCompressionAhead = 1;
                failureArmed = true;
            }
        };
        std::uint64_t tasksDone = 0, usedAhead = 0;
        int failuresLeft = 0;
        options.atEnd = [&](win32::Machine& m, app::Form1&) {
            addScreen(screen);
            tasksDone = m.workAhead().tasksDone();
            usedAhead = m.workAhead().used();
            failuresLeft = m.faults().failCompressionAhead;
        };
        const RunResult r = run(c, options);
        ASSERT_EQ(r.status, 0) << name;
        ASSERT_FALSE(r.pages.empty()) << name;
        // The compressions were worked out ahead when there were threads
        // for it, and the tasks went as asked.
        if (GetParam() == testing_support::WorkAheadThreads::Off) {
            EXPECT_EQ(usedAhead, 0u) << name;
            EXPECT_EQ(tasksDone, 0u) << name;
        } else {
            EXPECT_GT(usedAhead, 0u) << name;
        }
        if (tasks == win32::WorkAhead::WaitingTasks::Never) {
            EXPECT_EQ(tasksDone, 0u) << name;
        }
        if (tasks == win32::WorkAhead::WaitingTasks::Always && usedAhead > 0) {
            EXPECT_GT(tasksDone, 0u) << name;
        }
        if (failAheadAfter > 0) {
            // The failure came, and with work ahead a compression ahead took it.
            ASSERT_TRUE(failureArmed) << name;
            EXPECT_EQ(failuresLeft, GetParam() == testing_support::WorkAheadThreads::Off ? 1 : 0) << name;
        }
        Digest d;
        for (const fs::path& page : r.pages) addFile(d, page);
        const std::string digest = d.text() + "-" + screen.text() + "-" + std::to_string(r.pages.size());
        if (std::getenv("FOLIVEX_STORE_DIGESTS") != nullptr && GetParam() == testing_support::WorkAheadThreads::Off) {
            std::map<std::string, std::string> all = storedDigests();
            all[name] = digest;
            std::ofstream out(kDigestFile);
            for (const auto& [n, v] : all) out << n << " " << v << "\n";
            return;
        }
        const auto stored = storedDigests();
        const auto it = stored.find(name);
        ASSERT_NE(it, stored.end()) << "no stored digest for " << name << " in " << kDigestFile;
        EXPECT_EQ(digest, it->second) << name << ": pages (digest-screen-count) differ from the stored run";
    }
};

TEST_P(StoredOutput, TheSampleAtEveryFontSize) {
    const fs::path sample = fs::path(FOLIVEX_ASSETS_DIR) / "sample.txt";
    for (int size = 8; size <= 32; ++size) check("sample-" + std::to_string(size) + "px", sample, size);
}

// Whether Notepad's next page was drawn while the machine waited or when
// Page Down came, the pages and the screen are the stored ones.
TEST_P(StoredOutput, TheSampleWithTheNextPageDrawnAheadEveryTimeOrNever) {
    const fs::path sample = fs::path(FOLIVEX_ASSETS_DIR) / "sample.txt";
    using When = win32::WorkAhead::WaitingTasks;
    for (const When when : {When::Always, When::Never})
        for (const int size : {8, 14, 32}) check("sample-" + std::to_string(size) + "px", sample, size, when);
}

// A compression worked out ahead that fails half-way is never the page:
// the page is compressed again, and the run's pages are the stored ones.
TEST_P(StoredOutput, TheSampleWithOneCompressionAheadFailingMidRun) {
    const fs::path sample = fs::path(FOLIVEX_ASSETS_DIR) / "sample.txt";
    check("sample-14px", sample, 14, win32::WorkAhead::WaitingTasks::AtAWait, 3);
}

TEST_P(StoredOutput, ABookOf2000Pages) {
    std::string text;
    for (int i = 1; i <= 30000; ++i) {
        text += "Строка " + std::to_string(i) + ": the quick brown fox, съешь же ещё этих мягких булок " +
                std::to_string(i * 7919 % 10007) + "\n";
    }
    check("book-2000", dir.write("book.txt", text), 14);
}

INSTANTIATE_TEST_SUITE_P(SetUps, StoredOutput, testing_support::workAheadSetUps(), testing_support::setUpParamName);

}  // namespace
}  // namespace app_tests
