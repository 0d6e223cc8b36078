// Files the machine writes carry the machine's clock, and SetFileTime sets
// all three times of a file.
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "platform/win32/kernel/Clock.h"
#include "platform/win32/kernel32.h"
#include "tests/win32/FileSupport.h"
#include "tests/win32/MachineTest.h"

namespace win32test {
namespace {

namespace fs = std::filesystem;

// Freezes the machine's clock at chosen moments, writes files through the kernel32 calls and
// checks which times come back from a search, from an open handle and from the host's own stat.
// Calendar times go through ticksAt into 64-bit tick counts, so moments can be compared and added
// as plain integers. The clock has to be frozen before the call that writes, because the later
// checks expect that moment. Checks that need a creation time different from the write time come
// last in their tests, behind a skip for folders without extended attributes.
class FileTimeTest : public MachineTest {
protected:
    // The structure starts zeroed, so after a failed search the caller compares against zero times
    // rather than leftovers. The search handle is closed before returning, as one entry is enough.
    WIN32_FIND_DATAA find(const char* path) {
        WIN32_FIND_DATAA d{};
        const HANDLE h = FindFirstFileA(path, &d);
        EXPECT_NE(h, INVALID_HANDLE_VALUE) << path;
        if (h != INVALID_HANDLE_VALUE) FindClose(h);
        return d;
    }
    void writeFile(const char* path, DWORD disposition, const char* text) {
        const HANDLE h = CreateFileA(path, GENERIC_WRITE, 0, nullptr, disposition, 0, 0);
        // A fatal assertion leaves only this helper; the calling test runs on.
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        DWORD n = 0;
        WriteFile(h, text, static_cast<DWORD>(std::char_traits<char>::length(text)), &n, nullptr);
        CloseHandle(h);
    }
};

TEST_F(FileTimeTest, WrittenFilesCarryTheMachineClockNotTheHosts) {
    const std::int64_t first = ticksAt(2005, 6, 7, 8, 9, 10);
    machine.clock().freeze(first);
    writeFile("C:\\Work\\page.bmp", CREATE_ALWAYS, "bitmap");

    WIN32_FIND_DATAA d = find("C:\\Work\\page.bmp");
    EXPECT_EQ(ticksOf(d.ftLastWriteTime), first);
    EXPECT_EQ(ticksOf(d.ftCreationTime), first);
    // The host file itself carries that time.
    struct stat st {};
    ASSERT_EQ(::stat((dir / "page.bmp").c_str(), &st), 0);
    // FILETIME counts 100-nanosecond ticks from 1601, so the Unix epoch is subtracted before
    // dividing down to seconds. For 2005-06-07 08:09:10 UTC the result is 1118131750.
    EXPECT_EQ(st.st_mtim.tv_sec, (first - win32::Clock::kUnixEpoch) / win32::Clock::kTicksPerSecond);

    // Replaced three days later: a new write time, the same creation time.
    const std::int64_t later = first + 3 * win32::Clock::kTicksPerDay;
    machine.clock().freeze(later);
    writeFile("C:\\Work\\page.bmp", CREATE_ALWAYS, "bitmap again");
    d = find("C:\\Work\\page.bmp");
    EXPECT_EQ(ticksOf(d.ftLastWriteTime), later);

    // Reading does not touch the write time.
    machine.clock().freeze(later + win32::Clock::kTicksPerDay);
    // The clock now stands a day past the last write, so a read that stamped the file would show
    // as a different time.
    const HANDLE r = CreateFileA("C:\\Work\\page.bmp", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, 0);
    char buf[4];
    DWORD n = 0;
    ReadFile(r, buf, sizeof buf, &n, nullptr);
    CloseHandle(r);
    EXPECT_EQ(ticksOf(find("C:\\Work\\page.bmp").ftLastWriteTime), later);

    // GTEST_SKIP returns from the test, so it has to stay behind the checks that hold on any file
    // system. The creation time checked at the start needs no such guard, since it equals the
    // write time there.
    if (!userXattrsWork(dir.path()))
        GTEST_SKIP() << "the temporary folder's file system lacks user extended attributes: creation time not kept";
    EXPECT_EQ(ticksOf(d.ftCreationTime), first);
}

TEST_F(FileTimeTest, GetFileTimeOfAnOpenHandleShowsTheMachinesWriteTime) {
    const std::int64_t t = ticksAt(2011, 11, 11, 11, 11, 11);
    machine.clock().freeze(t);
    const HANDLE h = CreateFileA("C:\\Work\\open.txt", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, 0);
    DWORD n = 0;
    WriteFile(h, "abc", 3, &n, nullptr);
    FILETIME creation{}, access{}, write{};
    // Asked while the handle is still open, so the times must already be right before CloseHandle
    // has run.
    ASSERT_TRUE(GetFileTime(h, &creation, &access, &write));
    EXPECT_EQ(ticksOf(write), t);
    EXPECT_EQ(ticksOf(creation), t);
    CloseHandle(h);
}

TEST_F(FileTimeTest, SetFileTimeOnAnLopenHandleSetsAllThreeTimes) {
    machine.clock().freeze(ticksAt(2020, 1, 1));
    writeFile("C:\\Work\\B10000.jpg", CREATE_ALWAYS, "jpeg bytes");
    // Three different times, none of them the frozen 2020 one, so a swapped or ignored argument
    // shows up.
    const std::int64_t created = ticksAt(2001, 2, 3, 4, 5, 6);
    const std::int64_t accessed = ticksAt(2002, 3, 4, 5, 6, 7);
    const std::int64_t written = ticksAt(2003, 4, 5, 6, 7, 8);

    // The name differs in case from the one written, so this open also relies on lookup that
    // ignores case.
    const HFILE f = _lopen("C:\\Work\\b10000.JPG", OF_SHARE_DENY_WRITE | OF_WRITE);  // 33
    ASSERT_NE(f, HFILE_ERROR);
    const FILETIME c = fileTimeOf(created), a = fileTimeOf(accessed), w = fileTimeOf(written);
    EXPECT_TRUE(SetFileTime(static_cast<HANDLE>(f), &c, &a, &w));
    EXPECT_EQ(_lclose(f), 0);

    const WIN32_FIND_DATAA d = find("C:\\Work\\B10000.jpg");
    EXPECT_EQ(ticksOf(d.ftLastWriteTime), written);
    EXPECT_EQ(ticksOf(d.ftLastAccessTime), accessed);
    EXPECT_EQ(readHost(dir / "B10000.jpg"), "jpeg bytes") << "opening to set times must not truncate";
    if (!userXattrsWork(dir.path()))
        GTEST_SKIP() << "the temporary folder's file system lacks user extended attributes: creation time not kept";
    EXPECT_EQ(ticksOf(d.ftCreationTime), created);
}

TEST_F(FileTimeTest, TimesSetOnAWrittenHandleSurviveItsClose) {
    machine.clock().freeze(ticksAt(2020, 5, 5));
    const HANDLE h = CreateFileA("C:\\Work\\x.jpg", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, 0);
    DWORD n = 0;
    WriteFile(h, "data", 4, &n, nullptr);
    const FILETIME w = fileTimeOf(ticksAt(1999, 12, 31, 23, 59, 58));
    // A null pointer leaves that time alone. The clock still stands in 2020, so a close that
    // stamped the file again would replace the 1999 time.
    ASSERT_TRUE(SetFileTime(h, nullptr, nullptr, &w));
    CloseHandle(h);
    EXPECT_EQ(ticksOf(find("C:\\Work\\x.jpg").ftLastWriteTime), ticksOf(w));
}

TEST_F(FileTimeTest, SetFileTimeNeedsAHandleOpenForWriting) {
    machine.clock().freeze(ticksAt(2020, 1, 1));
    writeFile("C:\\Work\\r.txt", CREATE_ALWAYS, "r");
    const HFILE f = _lopen("C:\\Work\\r.txt", OF_READ);
    ASSERT_NE(f, HFILE_ERROR);
    const FILETIME w = fileTimeOf(ticksAt(2001, 1, 1));
    EXPECT_FALSE(SetFileTime(static_cast<HANDLE>(f), nullptr, nullptr, &w));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    _lclose(f);
    // The refused call must leave the time of the original write.
    EXPECT_EQ(ticksOf(find("C:\\Work\\r.txt").ftLastWriteTime), ticksAt(2020, 1, 1));

    SetLastError(0);
    EXPECT_EQ(_lopen("C:\\Work\\missing.txt", OF_WRITE), HFILE_ERROR);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

}  // namespace
}  // namespace win32test
