// The file layer resolves a folder once and remembers what it read of a
// file; what it answers must still be what the host holds. Changes made from
// outside the machine between calls, and the machine's own folder moves,
// are each seen at the next call that depends on them.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "platform/win32/kernel32.h"
#include "platform/win32/user/MessagePump.h"
#include "tests/win32/FileSupport.h"
#include "tests/win32/MachineTest.h"

namespace win32test {
namespace {

namespace fs = std::filesystem;

HANDLE createNew(const char* path) { return CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, 0); }

bool writeFile(const char* path, std::string_view text) {
    const HANDLE h = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, 0);
    if (h == INVALID_HANDLE_VALUE) return false;
    DWORD n = 0;
    const BOOL ok = WriteFile(h, text.data(), static_cast<DWORD>(text.size()), &n, nullptr);
    CloseHandle(h);
    return ok != FALSE;
}

class FileCacheTest : public MachineTest {
protected:
    FileCacheTest() { fs::create_directories(dir / "Pages"); }

    // What a program sees of a file through the look-up calls.
    struct Seen {
        bool found = false;
        DWORD attributes = 0;
        DWORD findAttributes = 0;
        std::uint64_t size = 0;
        std::int64_t creation = 0;
        std::int64_t lastWrite = 0;
        bool operator==(const Seen&) const = default;
    };
    Seen look(const char* path) {
        Seen s;
        WIN32_FIND_DATAA d{};
        const HANDLE h = FindFirstFileA(path, &d);
        if (h == INVALID_HANDLE_VALUE) return s;
        FindClose(h);
        s.found = true;
        s.findAttributes = d.dwFileAttributes;
        s.attributes = GetFileAttributesA(path);
        s.size = (static_cast<std::uint64_t>(d.nFileSizeHigh) << 32) | d.nFileSizeLow;
        s.creation = ticks(d.ftCreationTime);
        s.lastWrite = ticks(d.ftLastWriteTime);
        return s;
    }
    // The same, read by a machine that has remembered nothing.
    Seen lookFresh(const char* path) {
        win32::MachineScope other;
        other.machine().drives().mount(u"C:\\Work", dir.path());
        return look(path);
    }
    static std::int64_t ticks(const FILETIME& ft) {
        return static_cast<std::int64_t>((static_cast<std::uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime);
    }

    testing_support::TempDir outside;
};

// A look-up after each change gives what a machine that remembered nothing
// reads from the host.
struct Change {
    const char* name;
    std::function<void(FileCacheTest&, const fs::path& file)> apply;
};

class ChangesSeen : public FileCacheTest, public ::testing::WithParamInterface<Change> {};

TEST_P(ChangesSeen, TheNextLookUpShowsThem) {
    const char* page = "C:\\Work\\Pages\\B10000.jpg";
    ASSERT_TRUE(writeFile(page, "first contents"));
    const Seen before = look(page);
    ASSERT_TRUE(before.found);
    GetParam().apply(*this, dir / "Pages" / "B10000.jpg");
    const Seen after = look(page);
    EXPECT_EQ(after, lookFresh(page));
    EXPECT_NE(after, before);
}

void setTimesOnHandle(const char* path) {
    const HFILE h = _lopen(path, OF_WRITE | OF_SHARE_DENY_WRITE);
    ASSERT_NE(h, HFILE_ERROR);
    const FILETIME creation{0x11111111u, 0x01d00000u};
    const FILETIME written{0x22222222u, 0x01d10000u};
    ASSERT_TRUE(SetFileTime(static_cast<HANDLE>(h), &creation, &written, &written));
    _lclose(h);
}

INSTANTIATE_TEST_SUITE_P(
    FromOutsideAndFromTheMachine, ChangesSeen,
    ::testing::Values(
        Change{"OutsideAppend",
               [](FileCacheTest&, const fs::path& f) { std::ofstream(f, std::ios::app) << " and more"; }},
        Change{"OutsideChmodReadOnly", [](FileCacheTest&, const fs::path& f) { ::chmod(f.c_str(), 0444); }},
        Change{"OutsideReplacedByAnotherFile",
               [](FileCacheTest&, const fs::path& f) {
                   std::ofstream(f.parent_path() / "other") << "another file";
                   fs::rename(f.parent_path() / "other", f);
               }},
        Change{"OutsideTimeMoved",
               [](FileCacheTest&, const fs::path& f) {
                   const timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
                   ::utimensat(AT_FDCWD, f.c_str(), times, 0);
               }},
        Change{"SetFileTimeOnAHandle",
               [](FileCacheTest&, const fs::path&) { setTimesOnHandle("C:\\Work\\Pages\\B10000.jpg"); }},
        Change{"SetFileAttributesHidden",
               [](FileCacheTest&, const fs::path&) {
                   SetFileAttributesA("C:\\Work\\Pages\\B10000.jpg", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE);
               }},
        Change{"RenamedOverByTheMachine",
               [](FileCacheTest&, const fs::path&) {
                   writeFile("C:\\Work\\Pages\\new.tmp", "the replacement, longer");
                   MoveFileExA("C:\\Work\\Pages\\new.tmp", "C:\\Work\\Pages\\B10000.jpg", MOVEFILE_REPLACE_EXISTING);
               }}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(FileCacheTest, AFileWrittenAndRenamedIsSeenAsTheHostHasIt) {
    // Written beside, renamed over: the path the program reads next.
    ASSERT_TRUE(writeFile("C:\\Work\\Pages\\B10000.jpg", "earlier page"));
    ASSERT_TRUE(writeFile("C:\\Work\\Pages\\B10000.jpg.~new", "the new page"));
    ASSERT_TRUE(
        MoveFileExA("C:\\Work\\Pages\\B10000.jpg.~new", "C:\\Work\\Pages\\B10000.jpg", MOVEFILE_REPLACE_EXISTING));
    setTimesOnHandle("C:\\Work\\Pages\\B10000.jpg");
    ASSERT_TRUE(SetFileAttributesA("C:\\Work\\Pages\\B10000.jpg", FILE_ATTRIBUTE_ARCHIVE));
    const Seen seen = look("C:\\Work\\Pages\\B10000.jpg");
    EXPECT_EQ(seen.size, 12u);
    EXPECT_EQ(seen, lookFresh("C:\\Work\\Pages\\B10000.jpg"));
    EXPECT_FALSE(look("C:\\Work\\Pages\\B10000.jpg.~new").found);
}

TEST_F(FileCacheTest, AFileMadeFromOutsideWhereNoneWasIsFound) {
    // The first look-up remembers the name as missing from the folder.
    EXPECT_FALSE(look("C:\\Work\\Pages\\late.txt").found);
    EXPECT_FALSE(DeleteFileA("C:\\Work\\Pages\\late.txt"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    std::ofstream(dir / "Pages" / "Late.TXT") << "made outside";
    EXPECT_TRUE(look("C:\\Work\\Pages\\late.txt").found);
    EXPECT_TRUE(DeleteFileA("C:\\Work\\Pages\\late.txt"));
    EXPECT_FALSE(fs::exists(dir / "Pages" / "Late.TXT"));
    // Spelled as on disk, too.
    EXPECT_FALSE(look("C:\\Work\\Pages\\later.txt").found);
    std::ofstream(dir / "Pages" / "later.txt") << "made outside";
    EXPECT_TRUE(look("C:\\Work\\Pages\\later.txt").found);
}

TEST_F(FileCacheTest, AMissingNameBehindAFolderLinkIsRefusedForTheLink) {
    // The folder index knows the name is missing, but the link on the way is
    // the reason the change is refused, as without the index.
    fs::create_directory_symlink(outside.path(), dir / "Linked");
    EXPECT_FALSE(look("C:\\Work\\Linked\\missing.txt").found);
    EXPECT_FALSE(DeleteFileA("C:\\Work\\Linked\\missing.txt"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_EQ(createNew("C:\\Work\\Linked\\missing.txt"), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_FALSE(fs::exists(outside / "missing.txt"));
}

TEST_F(FileCacheTest, AFolderMovedOutOfTheDriveIsNotWrittenIntoAfterAYield) {
    const HANDLE first = createNew("C:\\Work\\Pages\\a.txt");
    ASSERT_NE(first, INVALID_HANDLE_VALUE);
    CloseHandle(first);
    // Someone moves the folder out of the drive while the program waits.
    fs::rename(dir / "Pages", outside / "Pages");
    win32::pumpMessages(machine);
    EXPECT_EQ(createNew("C:\\Work\\Pages\\b.txt"), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    // And makes a new one in its place: the new one is written into.
    fs::create_directory(dir / "Pages");
    win32::pumpMessages(machine);
    const HANDLE third = createNew("C:\\Work\\Pages\\c.txt");
    ASSERT_NE(third, INVALID_HANDLE_VALUE);
    CloseHandle(third);
    EXPECT_TRUE(fs::exists(dir / "Pages" / "c.txt"));
    EXPECT_FALSE(fs::exists(outside / "Pages" / "b.txt"));
    EXPECT_FALSE(fs::exists(outside / "Pages" / "c.txt"));
}

TEST_F(FileCacheTest, AFolderLinkPutInPlaceOfAKeptFolderIsNotFollowedAfterAYield) {
    const HANDLE first = createNew("C:\\Work\\Pages\\a.txt");
    ASSERT_NE(first, INVALID_HANDLE_VALUE);
    CloseHandle(first);
    fs::rename(dir / "Pages", outside / "Pages");
    fs::create_directory_symlink(outside / "Pages", dir / "Pages");
    win32::pumpMessages(machine);
    EXPECT_EQ(createNew("C:\\Work\\Pages\\b.txt"), INVALID_HANDLE_VALUE);
    EXPECT_FALSE(fs::exists(outside / "Pages" / "b.txt"));
}

TEST_F(FileCacheTest, AFolderTheMachineRenamedIsReachedByItsNewName) {
    const HANDLE first = createNew("C:\\Work\\Pages\\a.txt");
    ASSERT_NE(first, INVALID_HANDLE_VALUE);
    CloseHandle(first);
    ASSERT_TRUE(MoveFileExA("C:\\Work\\Pages", "C:\\Work\\Moved", 0));
    EXPECT_EQ(createNew("C:\\Work\\Pages\\b.txt"), INVALID_HANDLE_VALUE);
    const HANDLE moved = createNew("C:\\Work\\Moved\\b.txt");
    ASSERT_NE(moved, INVALID_HANDLE_VALUE);
    CloseHandle(moved);
    EXPECT_TRUE(fs::exists(dir / "Moved" / "b.txt"));
    EXPECT_FALSE(fs::exists(dir / "Pages"));
    // Removed and made again: the new folder, not the old descriptor.
    ASSERT_TRUE(DeleteFileA("C:\\Work\\Moved\\a.txt"));
    ASSERT_TRUE(DeleteFileA("C:\\Work\\Moved\\b.txt"));
    ASSERT_TRUE(RemoveDirectoryA("C:\\Work\\Moved"));
    ASSERT_TRUE(CreateDirectoryA("C:\\Work\\Moved", nullptr));
    const HANDLE again = createNew("C:\\Work\\Moved\\c.txt");
    ASSERT_NE(again, INVALID_HANDLE_VALUE);
    CloseHandle(again);
    EXPECT_TRUE(fs::exists(dir / "Moved" / "c.txt"));
}

}  // namespace
}  // namespace win32test
