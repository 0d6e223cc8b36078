// Changes made through a drive stay beneath its host folder: no create,
// write, rename, delete or attribute change follows a symbolic link, while
// reading through one still works. Also the test switches that make writes
// fail (a full disk part-way, permissions that bind root) and the account of
// the failure the machine keeps for error messages.
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>

#include "platform/win32/FaultInjection.h"
#include "platform/win32/files/FileFailure.h"
#include "platform/win32/kernel32.h"
#include "tests/win32/FileSupport.h"
#include "tests/win32/MachineTest.h"

namespace win32test {
namespace {

namespace fs = std::filesystem;

// Puts a second temporary folder beside the mounted one and plants symbolic links on the drive
// that lead into it. Each change case runs in a fixed order: arrange the links on the host, take a
// picture of the outside folder, make one Win32 call through the drive, then compare the pictures.
// Changes to a link's own directory entry may succeed, while those that would pass through it must
// fail. The later tests set planned faults on the machine and check the byte count, the Windows
// error and the recorded host reason.
class LinkSafetyTest : public MachineTest {
protected:
    LinkSafetyTest() {
        // The links need an existing file to lead to, with known content, so that a write, delete
        // or attribute change that followed one would show.
        outside.write("target.txt", "outside");
        // A real folder, made before any test arranges its links, because creating a symlink or a
        // file does not create its parent.
        fs::create_directories(dir / "Pages");
    }

    // Everything outside the drive, by name and content.
    std::string outsideState() const {
        // Gives one string to compare before and after. An untouched folder whose target has mode
        // 0644 gives "target.txt=outside;420/" and the time, since the mode bits are printed in
        // decimal.
        std::string s;
        for (const auto& e : fs::recursive_directory_iterator(outside.path()))
            s += e.path().filename().string() + "=" + (e.is_regular_file() ? readHost(e.path()) : "<dir>") + ";";
        // Zeroed first, so that if the target is gone and stat fails, the string ends in 0/0 and
        // differs from the earlier one.
        struct stat st {};
        ::stat((outside / "target.txt").c_str(), &st);
        return s + std::to_string(st.st_mode & 07777) + "/" + std::to_string(st.st_mtim.tv_sec);
    }

    // Never mounted, so a path on the drive can get here only through a link.
    testing_support::TempDir outside;
};

// Opens with CREATE_ALWAYS, which empties a file already there or makes a new one. The caller
// closes the handle unless it is INVALID_HANDLE_VALUE.
HANDLE createAlways(const char* path) { return CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, 0); }

// Returns only whether the write succeeded; a test that needs the number of bytes written calls
// WriteFile itself.
BOOL writeText(HANDLE h, std::string_view text) {
    DWORD n = 0;
    return WriteFile(h, text.data(), static_cast<DWORD>(text.size()), &n, nullptr);
}

// One attempt to change something through a link. The name becomes part of the test's name, so it
// must be unique in the list and hold only characters GoogleTest accepts there.
struct LinkCase {
    const char* name;
    std::function<void(const fs::path& work, const fs::path& outside)> arrange;
    std::function<BOOL()> change;
    bool succeeds;  // a link replaced or removed itself is fine; one followed never
};

// LinkSafetyTest already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class ChangesThroughLinks : public LinkSafetyTest, public ::testing::WithParamInterface<LinkCase> {};

TEST_P(ChangesThroughLinks, NeverReachTheLinksTarget) {
    const LinkCase& c = GetParam();
    // The links must stand before the picture is taken, so that only what the change does can make
    // a difference.
    c.arrange(dir.path(), outside.path());
    const std::string before = outsideState();
    const BOOL ok = c.change();
    // A BOOL may be any nonzero value for success, so it is reduced to true or false before
    // comparing.
    EXPECT_EQ(ok != FALSE, c.succeeds) << "last error " << GetLastError();
    EXPECT_EQ(outsideState(), before) << "something outside the drive changed";
    EXPECT_FALSE(fs::exists(outside / "new.txt"));
}

void pageLink(const fs::path& work, const fs::path& out) {
    fs::create_symlink(out / "target.txt", work / "Pages" / "B10000.jpg");
}
// The target does not exist, so a create that followed the link would make new.txt outside the
// drive.
void danglingPageLink(const fs::path& work, const fs::path& out) {
    fs::create_symlink(out / "new.txt", work / "Pages" / "B10000.jpg");
}
void folderLink(const fs::path& work, const fs::path& out) { fs::create_directory_symlink(out, work / "Linked"); }
// Stands for a finished file waiting to be renamed into place. The temporary stream closes at the
// end of the statement, so the content is on the host before the rename.
void pendingFile(const fs::path& work, const fs::path&) {
    std::ofstream(work / "Pages" / "B10000.jpg.~new") << "complete";
}

// Where the link is the last part of the path, opening, creating and setting attributes fail, but
// rename and delete work on the link itself and succeed. Where a linked folder lies on the way,
// every change fails.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChangesThroughLinks,
    ::testing::Values(
        LinkCase{"CreateOverAPageLink", pageLink,
                 [] {
                     // An open that wrongly succeeds is closed and reported as TRUE, which the
                     // case's expected false then catches.
                     const HANDLE h = createAlways("C:\\Work\\Pages\\B10000.jpg");
                     return h == INVALID_HANDLE_VALUE ? FALSE : CloseHandle(h);
                 },
                 false},
        LinkCase{"CreateThroughADanglingLink", danglingPageLink,
                 [] {
                     const HANDLE h = createAlways("C:\\Work\\Pages\\B10000.jpg");
                     return h == INVALID_HANDLE_VALUE ? FALSE : CloseHandle(h);
                 },
                 false},
        LinkCase{"OpenALinkForWriting", pageLink,
                 [] {
                     const HFILE f = _lopen("C:\\Work\\Pages\\B10000.jpg", OF_WRITE);
                     // _lclose returns 0 on success, so the comma operator drops its result and
                     // yields TRUE for a successful open.
                     return f == HFILE_ERROR ? FALSE : (_lclose(f), TRUE);
                 },
                 false},
        LinkCase{"CreateInALinkedFolder", folderLink,
                 [] {
                     const HANDLE h = createAlways("C:\\Work\\Linked\\new.txt");
                     return h == INVALID_HANDLE_VALUE ? FALSE : CloseHandle(h);
                 },
                 false},
        LinkCase{"MakeAFolderInALinkedFolder", folderLink,
                 [] { return CreateDirectoryA("C:\\Work\\Linked\\new.txt", nullptr); }, false},
        LinkCase{"DeleteInALinkedFolder", folderLink, [] { return DeleteFileA("C:\\Work\\Linked\\target.txt"); },
                 false},
        LinkCase{"AttributesOfALink", pageLink,
                 [] { return SetFileAttributesA("C:\\Work\\Pages\\B10000.jpg", FILE_ATTRIBUTE_READONLY); }, false},
        LinkCase{"RenameIntoALinkedFolder",
                 [](const fs::path& w, const fs::path& o) {
                     // The source lies in the real Pages folder, so the destination is the only
                     // path that passes a link.
                     folderLink(w, o);
                     pendingFile(w, o);
                 },
                 [] { return MoveFileExA("C:\\Work\\Pages\\B10000.jpg.~new", "C:\\Work\\Linked\\new.txt", 0); }, false},
        LinkCase{"RenameOverAPageLinkReplacesTheLink",
                 [](const fs::path& w, const fs::path& o) {
                     pageLink(w, o);
                     pendingFile(w, o);
                 },
                 [] {
                     // The link already holds the destination name, so without
                     // MOVEFILE_REPLACE_EXISTING the move would fail because the name is taken.
                     return MoveFileExA("C:\\Work\\Pages\\B10000.jpg.~new", "C:\\Work\\Pages\\B10000.jpg",
                                        MOVEFILE_REPLACE_EXISTING);
                 },
                 true},
        LinkCase{"DeletingALinkLeavesItsTarget", pageLink, [] { return DeleteFileA("C:\\Work\\Pages\\B10000.jpg"); },
                 true},
        LinkCase{"DeletingADanglingLink", danglingPageLink, [] { return DeleteFileA("C:\\Work\\Pages\\B10000.jpg"); },
                 true}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(LinkSafetyTest, APageLinkReplacedByRenameBecomesARegularFile) {
    pageLink(dir.path(), outside.path());
    pendingFile(dir.path(), outside.path());
    ASSERT_TRUE(
        MoveFileExA("C:\\Work\\Pages\\B10000.jpg.~new", "C:\\Work\\Pages\\B10000.jpg", MOVEFILE_REPLACE_EXISTING));
    // is_symlink looks at the entry itself, so this tells a replaced link from one whose target
    // was overwritten.
    EXPECT_FALSE(fs::is_symlink(dir / "Pages" / "B10000.jpg"));
    EXPECT_EQ(readHost(dir / "Pages" / "B10000.jpg"), "complete");
    EXPECT_EQ(readHost(outside / "target.txt"), "outside");
}

TEST_F(LinkSafetyTest, ReadingThroughALinkStillWorks) {
    pageLink(dir.path(), outside.path());
    folderLink(dir.path(), outside.path());
    // The link is the last part of the first path and a folder in the middle of the second; both
    // end at the same target file.
    for (const char* path : {"C:\\Work\\Pages\\B10000.jpg", "C:\\Work\\Linked\\target.txt"}) {
        const HANDLE h = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, 0);
        ASSERT_NE(h, INVALID_HANDLE_VALUE) << path;
        char text[16] = {};
        DWORD n = 0;
        EXPECT_TRUE(ReadFile(h, text, sizeof text, &n, nullptr));
        EXPECT_EQ(std::string(text, n), "outside") << path;
        CloseHandle(h);
    }
}

TEST_F(LinkSafetyTest, TheFailureNamesTheLinkOnTheWay) {
    folderLink(dir.path(), outside.path());
    EXPECT_EQ(createAlways("C:\\Work\\Linked\\new.txt"), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    const win32::FileFailure& f = machine.lastFileFailure();
    EXPECT_EQ(f.windowsPath, u"C:\\Work\\Linked\\new.txt");
    // The host path stops at the link that blocked the way, while the Windows path above is the
    // whole path asked for.
    EXPECT_EQ(f.hostPath, (dir / "Linked").string());
    EXPECT_NE(f.reason.find("symbolic link"), std::string::npos) << f.reason;
}

// ---- test switches -------------------------------------------------------

TEST_F(LinkSafetyTest, APlannedWriteFailureStopsAtItsByteWithTheHostsReason) {
    struct Case {
        std::int64_t atByte;
        int error;
        DWORD windowsError;
        const char* reason;
    };
    for (const Case& c : {Case{0, ENOSPC, ERROR_DISK_FULL, "No space left on device"},
                          Case{5, EFBIG, ERROR_FILE_TOO_LARGE, "File too large"},
                          Case{9, EIO, ERROR_WRITE_FAULT, "Input/output error"}}) {
        // The fields are which file fails, at which byte, and with which host error. The plan is
        // used up by one failure, so each round sets it again. With byte 5, "01234" is written, n
        // is 5 and the file is 5 bytes long.
        machine.faults().write = {1, c.atByte, c.error};
        const HANDLE h = createAlways("C:\\Work\\out.bin");
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        // Starts at a number no case expects, so a match proves that WriteFile set it, even to 0.
        DWORD n = 99;
        EXPECT_FALSE(WriteFile(h, "0123456789", 10, &n, nullptr)) << c.atByte;
        EXPECT_EQ(n, static_cast<DWORD>(c.atByte));
        EXPECT_EQ(GetLastError(), c.windowsError);
        EXPECT_EQ(machine.lastFileFailure().reason, c.reason);
        EXPECT_EQ(machine.lastFileFailure().hostPath, (dir / "out.bin").string());
        CloseHandle(h);
        EXPECT_EQ(fs::file_size(dir / "out.bin"), static_cast<std::uintmax_t>(c.atByte));
    }
    // Used up: the next file writes whole.
    const HANDLE h = createAlways("C:\\Work\\out.bin");
    EXPECT_TRUE(writeText(h, "0123456789"));
    CloseHandle(h);
}

TEST_F(LinkSafetyTest, ThePlannedFailureWaitsForItsFile) {
    // The second file fails at byte 3. Offsets run on across calls: "012" fills bytes 0 to 2, so
    // the next one-byte write meets the failure.
    machine.faults().write = {2, 3, ENOSPC};
    const HANDLE first = createAlways("C:\\Work\\first.bin");
    EXPECT_TRUE(writeText(first, "0123456789"));
    CloseHandle(first);
    const HANDLE second = createAlways("C:\\Work\\second.bin");
    EXPECT_TRUE(writeText(second, "012"));
    EXPECT_FALSE(writeText(second, "3")) << "the fourth byte of the second file fails";
    CloseHandle(second);
}

TEST_F(LinkSafetyTest, PermissionsBindRootUnderTheSwitch) {
    // Root normally passes over folder permissions, so without this switch the refusals below
    // would not happen when the tests run as root.
    machine.faults().permissionsBindRoot = true;
    dir.write("Pages/B10000.jpg", "earlier");
    // The earlier file had to be written first: with read and execute only, entries can be reached
    // but neither added nor removed.
    fs::permissions(dir / "Pages", fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_EQ(createAlways("C:\\Work\\Pages\\new.txt"), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_EQ(machine.lastFileFailure().reason, "Permission denied");
    EXPECT_FALSE(DeleteFileA("C:\\Work\\Pages\\B10000.jpg"));
    EXPECT_FALSE(CreateDirectoryA("C:\\Work\\Pages\\Sub", nullptr));
    // Restored before the host-side checks, which also lets an ordinary user empty the folder
    // again.
    fs::permissions(dir / "Pages", fs::perms::owner_all);
    EXPECT_EQ(readHost(dir / "Pages" / "B10000.jpg"), "earlier");
    EXPECT_FALSE(fs::exists(dir / "Pages" / "new.txt"));
    EXPECT_FALSE(fs::exists(dir / "Pages" / "Sub"));
}

}  // namespace
}  // namespace win32test
