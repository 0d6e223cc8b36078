// A file replaced through a rename is kept, hidden, for the next new file in
// its folder: the machine sees no trace of it, a new file taken over from it
// starts empty and fresh under its own name, and a file that someone else
// also holds (another link, marks of another program) is never taken over.
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>

#include "platform/win32/FaultInjection.h"
#include "platform/win32/kernel/Clock.h"
#include "platform/win32/kernel32.h"
#include "tests/win32/FileSupport.h"
#include "tests/win32/MachineTest.h"

namespace win32test {
namespace {

namespace fs = std::filesystem;

// Tests look at one folder from two sides: C:\Work\Pages through the machine's calls, and dir /
// "Pages" straight on the host. A kept file shows in hostNames() but not in machineNames(), and
// its inode tells whether a later file took it over or was made afresh.
class SpareFileTest : public MachineTest {
protected:
    SpareFileTest() {
        fs::create_directories(dir / "Pages");
        // With the clock standing still, times can be compared for equality; a test that must tell
        // a new file's times from the spare's freezes it again at a later day.
        machine.clock().freeze(ticksAt(2031, 3, 4, 5, 6, 7));
    }

    // A file made through the machine, as a page is.
    void make(const char* path, std::string_view text) {
        // CREATE_NEW refuses a name the machine already knows, so a successful make() also shows
        // that a hidden spare does not occupy its name. A failed ASSERT here leaves only this
        // helper, not the calling test.
        const HANDLE h = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, 0);
        ASSERT_NE(h, INVALID_HANDLE_VALUE) << path;
        DWORD n = 0;
        ASSERT_TRUE(WriteFile(h, text.data(), static_cast<DWORD>(text.size()), &n, nullptr));
        CloseHandle(h);
    }

    // The page replaced by a complete new one, the way the runtime saves.
    void replacePage(std::string_view text) {
        // The pending name matters after the move too: the page replaced stays on the host as
        // B10000.jpg.~new, which is where tests look for the spare. When B10000.jpg does not exist
        // yet, nothing is replaced and so nothing is kept.
        make("C:\\Work\\Pages\\B10000.jpg.~new", text);
        ASSERT_TRUE(
            MoveFileExA("C:\\Work\\Pages\\B10000.jpg.~new", "C:\\Work\\Pages\\B10000.jpg", MOVEFILE_REPLACE_EXISTING));
    }

    // Reads the host folder directly, so the spare is included. A set makes the comparison
    // independent of the order in which the directory is read.
    std::set<std::string> hostNames() const {
        std::set<std::string> names;
        for (const auto& e : fs::directory_iterator(dir / "Pages")) names.insert(e.path().filename().string());
        return names;
    }

    // lstat describes a symbolic link itself and not its target. A path that cannot be examined
    // gives 0, so two missing files compare equal; equality means something only where the names
    // are known to exist.
    ino_t inodeOf(const fs::path& p) const {
        struct stat st {};
        return ::lstat(p.c_str(), &st) == 0 ? st.st_ino : 0;
    }

    // The host file that is the inode `inode`, wherever it is in the folder.
    fs::path hostFileOf(ino_t inode) const {
        // Searches by inode and not by name, so a test can follow the spare's file without
        // assuming what it is called on the host at that moment. An empty path means that no entry
        // of the folder is that inode.
        for (const auto& e : fs::directory_iterator(dir / "Pages"))
            if (inodeOf(e.path()) == inode) return e.path();
        return {};
    }

    // The listing as a program on the machine gets it. The expected sets hold neither "." nor
    // "..", so a listing that began to return those would fail these tests.
    std::set<std::string> machineNames() const {
        std::set<std::string> names;
        WIN32_FIND_DATAA d{};
        const HANDLE find = FindFirstFileA("C:\\Work\\Pages\\*", &d);
        // A search that fails and a folder without entries both give the empty set.
        if (find == INVALID_HANDLE_VALUE) return names;
        // FindFirstFileA has already filled d with the first entry, so the name is stored before
        // FindNextFileA overwrites it.
        do names.insert(d.cFileName);
        while (FindNextFileA(find, &d));
        FindClose(find);
        return names;
    }
};

TEST_F(SpareFileTest, TheReplacedFileLeavesNoTraceTheMachineCanSee) {
    make("C:\\Work\\Pages\\B10000.jpg", "the earlier page");
    replacePage("the new page");
    EXPECT_EQ(readHost(dir / "Pages" / "B10000.jpg"), "the new page");
    EXPECT_EQ(machineNames(), std::set<std::string>{"B10000.jpg"});
    // On the host this name still exists, holding the earlier page. Attributes, deletion and
    // opening must each behave as if it did not, with the error of a missing file where one is
    // checked.
    EXPECT_EQ(GetFileAttributesA("C:\\Work\\Pages\\B10000.jpg.~new"), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(DeleteFileA("C:\\Work\\Pages\\B10000.jpg.~new"));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(_lopen("C:\\Work\\Pages\\B10000.jpg.~new", OF_READ), HFILE_ERROR);
    // Releasing removes the kept file from the host, after which the host's view and the machine's
    // agree.
    machine.drives().releaseSpares();
    EXPECT_EQ(hostNames(), std::set<std::string>{"B10000.jpg"});
}

TEST_F(SpareFileTest, ANewFileTakesItOverEmptyWithItsOwnTimesAndAttributes) {
    make("C:\\Work\\Pages\\B10000.jpg", "the earlier page, longer than the next");
    // HIDDEN is set so that an attribute carried over from the spare would show: the new file is
    // expected to have ARCHIVE alone.
    SetFileAttributesA("C:\\Work\\Pages\\B10000.jpg", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE);
    replacePage("new");
    EXPECT_EQ(hostNames(), (std::set<std::string>{"B10000.jpg", "B10000.jpg.~new"})) << "nothing was kept";
    // Three days pass between keeping the spare and reusing it, so a creation time left over from
    // the spare would read 4 March and not 7 March.
    machine.clock().freeze(ticksAt(2031, 3, 7, 5, 6, 7));

    // Must be read before the new file is created, because the spare's old name is gone from the
    // folder afterwards.
    const ino_t kept = inodeOf(dir / "Pages" / "B10000.jpg.~new");

    const HANDLE h =
        CreateFileA("C:\\Work\\Pages\\B10001.jpg", GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, 0);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_EQ(hostNames(), (std::set<std::string>{"B10000.jpg", "B10001.jpg"})) << "the spare was left beside";
    EXPECT_EQ(inodeOf(dir / "Pages" / "B10001.jpg"), kept) << "the kept file was not taken over";
    EXPECT_EQ(GetFileSize(h, nullptr), 0u);
    char buffer[8];
    // Starts at 99 so that a ReadFile that left the count untouched would be noticed. At the end
    // of an empty file the call succeeds and reports 0 bytes.
    DWORD n = 99;
    EXPECT_TRUE(ReadFile(h, buffer, sizeof buffer, &n, nullptr));
    EXPECT_EQ(n, 0u);
    CloseHandle(h);

    WIN32_FIND_DATAA d{};
    const HANDLE find = FindFirstFileA("C:\\Work\\Pages\\B10001.jpg", &d);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    FindClose(find);
    EXPECT_EQ(inodeOf(dir / "Pages" / "B10001.jpg"), kept);
    EXPECT_EQ(d.dwFileAttributes, static_cast<DWORD>(FILE_ATTRIBUTE_ARCHIVE));
    EXPECT_EQ(ticksOf(d.ftCreationTime), ticksAt(2031, 3, 7, 5, 6, 7));
    EXPECT_EQ(d.nFileSizeLow, 0u);
}

// What a new file leaves of a longer spare is never seen: a look by path
// shows the file as long as what was written, the handle cuts the rest off
// before it shows anything, and the close does at the latest.
struct Observer {
    // Becomes part of the test's name, so it has to be unique within the suite and made of letters
    // and digits.
    const char* name;
    std::function<void(HANDLE h)> look;
    // Through the handle the file is cut to what was written; a look by
    // path only looks, and the file keeps the spare's bytes until its close.
    bool byPath = false;
};

// What the first file `pattern` finds says of its size.
void expectFoundWithSize(const char* pattern, DWORD size) {
    // Takes the first match only, so the pattern has to be narrow enough to single out the file
    // meant.
    WIN32_FIND_DATAA d{};
    const HANDLE find = FindFirstFileA(pattern, &d);
    ASSERT_NE(find, INVALID_HANDLE_VALUE) << pattern;
    FindClose(find);
    EXPECT_EQ(d.nFileSizeLow, size) << pattern;
}

class SpareBytesCutOff : public SpareFileTest, public ::testing::WithParamInterface<Observer> {};

// The spare holds 51 bytes and the new file gets 3. Until something cuts it, the host file is
// longer than "abc" with the earlier page's text behind it; each parameter is one way in which
// that rest could come to light.
TEST_P(SpareBytesCutOff, BeforeAnythingSeesThem) {
    make("C:\\Work\\Pages\\B10000.jpg", "the earlier page, much longer than what replaces it");
    replacePage("new");
    const ino_t kept = inodeOf(dir / "Pages" / "B10000.jpg.~new");
    const HANDLE h =
        CreateFileA("C:\\Work\\Pages\\B10001.jpg", GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, 0);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    // Two names mean the page and the spare under its new role; a file made afresh would be a
    // third beside them.
    ASSERT_EQ(hostNames().size(), 2u) << "a file was made instead of taking over the kept one";
    DWORD n = 0;
    ASSERT_TRUE(WriteFile(h, "abc", 3, &n, nullptr));
    GetParam().look(h);
    ASSERT_FALSE(hostFileOf(kept).empty()) << "the kept file was not taken over";
    // A look by path must report 3 while the host file is still longer, which shows that the size
    // comes from what was written and not from the host. After a look through the handle the host
    // file itself has to be 3 bytes long.
    if (GetParam().byPath) {
        EXPECT_GT(fs::file_size(hostFileOf(kept)), 3u) << "a look-up changed the file";
    } else {
        EXPECT_EQ(fs::file_size(hostFileOf(kept)), 3u);
    }
    CloseHandle(h);
    EXPECT_EQ(readHost(hostFileOf(kept)), "abc");
    WIN32_FIND_DATAA d{};
    const HANDLE find = FindFirstFileA("C:\\Work\\Pages\\B10001.jpg", &d);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    FindClose(find);
    EXPECT_EQ(d.nFileSizeLow, 3u);
    // The expected time is the frozen clock's, so neither taking over the spare nor cutting it at
    // the close may let a time of the host show through.
    EXPECT_EQ(ticksOf(d.ftLastWriteTime), ticksAt(2031, 3, 4, 5, 6, 7));
}

// The two looks by path set byPath; the others leave it false and expect the file cut by the time
// they return. The last one does nothing but close, so there the close alone has to do the
// cutting.
INSTANTIATE_TEST_SUITE_P(
    Looks, SpareBytesCutOff,
    ::testing::Values(
        Observer{"LookUpByPath", [](HANDLE) { expectFoundWithSize("C:\\Work\\Pages\\B10001.jpg", 3); }, true},
        Observer{"ListingOfTheFolder", [](HANDLE) { expectFoundWithSize("C:\\Work\\Pages\\B10001.*", 3); }, true},
        Observer{"SizeOfTheHandle", [](HANDLE h) { EXPECT_EQ(GetFileSize(h, nullptr), 3u); }},
        Observer{"ReadFromTheStart",
                 [](HANDLE h) {
                     // The write left the position at 3. Reading up to 64 bytes from 0 would run
                     // on into the earlier page's text if the file had not been cut first.
                     SetFilePointer(h, 0, nullptr, FILE_BEGIN);
                     char buffer[64];
                     DWORD n = 0;
                     ASSERT_TRUE(ReadFile(h, buffer, sizeof buffer, &n, nullptr));
                     EXPECT_EQ(std::string(buffer, n), "abc");
                 }},
        Observer{"NoneBeforeTheClose", [](HANDLE h) { CloseHandle(h); }}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(SpareFileTest, AFilePutInItsPlaceFromOutsideIsNotTakenOver) {
    make("C:\\Work\\Pages\\B10000.jpg", "the earlier page");
    replacePage("the new page");
    fs::remove(dir / "Pages" / "B10000.jpg.~new");
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // the next file is made. The name is now the one the spare had, but the file is another, and
    // the new file has to be made without it.
    std::ofstream(dir / "Pages" / "B10000.jpg.~new") << "someone else's file";
    make("C:\\Work\\Pages\\B10001.jpg", "abc");
    EXPECT_EQ(readHost(dir / "Pages" / "B10001.jpg"), "abc");
    EXPECT_EQ(readHost(dir / "Pages" / "B10000.jpg.~new"), "someone else's file")
        << "it is not the machine's to remove";
    EXPECT_EQ(hostNames(), (std::set<std::string>{"B10000.jpg", "B10000.jpg.~new", "B10001.jpg"}));
}

TEST_F(SpareFileTest, ANewFileWhoseSpareBytesCannotBeCutOffIsRemovedAndItsCloseFails) {
    make("C:\\Work\\Pages\\B10000.jpg", "the earlier page, much longer than what replaces it");
    replacePage("new");
    // Creating and writing still succeed under this fault; it comes out at the close. The file is
    // then removed altogether, since keeping it would leave "abc" followed by the earlier page's
    // text under the new name.
    machine.faults().failCut = 1;
    const HANDLE h = CreateFileA("C:\\Work\\Pages\\B10001.jpg", GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, 0);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD n = 0;
    ASSERT_TRUE(WriteFile(h, "abc", 3, &n, nullptr));
    EXPECT_FALSE(CloseHandle(h));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_WRITE_FAULT));
    EXPECT_EQ(hostNames(), std::set<std::string>{"B10000.jpg"});
    EXPECT_EQ(GetFileAttributesA("C:\\Work\\Pages\\B10001.jpg"), INVALID_FILE_ATTRIBUTES);
}

// The runtime's way: a new file under a pending name, then moved to the
// page's name. Taken over from the spare, it is the spare's inode there.
TEST_F(SpareFileTest, ANewFileMovedToItsNameIsTheSpareThere) {
    make("C:\\Work\\Pages\\B10000.jpg", "the earlier page");
    replacePage("the new page");
    const ino_t kept = inodeOf(dir / "Pages" / "B10000.jpg.~new");
    machine.clock().freeze(ticksAt(2031, 3, 7, 5, 6, 7));
    make("C:\\Work\\Pages\\B10001.jpg.~new", "the next page");
    EXPECT_EQ(hostNames(), (std::set<std::string>{"B10000.jpg", "B10001.jpg.~new"}));
    // B10001.jpg does not exist yet, so this move replaces nothing and leaves no spare. The inode
    // has now gone from B10000.jpg.~new through B10001.jpg.~new to B10001.jpg.
    ASSERT_TRUE(
        MoveFileExA("C:\\Work\\Pages\\B10001.jpg.~new", "C:\\Work\\Pages\\B10001.jpg", MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(hostNames(), (std::set<std::string>{"B10000.jpg", "B10001.jpg"}));
    EXPECT_EQ(inodeOf(dir / "Pages" / "B10001.jpg"), kept);
    EXPECT_EQ(readHost(dir / "Pages" / "B10001.jpg"), "the next page");
    EXPECT_EQ(machineNames(), (std::set<std::string>{"B10000.jpg", "B10001.jpg"}));
    WIN32_FIND_DATAA d{};
    const HANDLE find = FindFirstFileA("C:\\Work\\Pages\\B10001.jpg", &d);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    FindClose(find);
    EXPECT_EQ(d.dwFileAttributes, static_cast<DWORD>(FILE_ATTRIBUTE_ARCHIVE));
    EXPECT_EQ(ticksOf(d.ftCreationTime), ticksAt(2031, 3, 7, 5, 6, 7));
    EXPECT_EQ(ticksOf(d.ftLastWriteTime), ticksAt(2031, 3, 7, 5, 6, 7));

    // Over a page: the page replaced is the next spare, still hidden.
    replacePage("the new page again");
    make("C:\\Work\\Pages\\B10001.jpg.~new", "the next page again");
    // Three names and not four: the spare left by replacing B10000.jpg was used up by the new
    // pending file, which stands beside the existing B10001.jpg.
    EXPECT_EQ(hostNames(), (std::set<std::string>{"B10000.jpg", "B10001.jpg.~new", "B10001.jpg"}));
    ASSERT_TRUE(
        MoveFileExA("C:\\Work\\Pages\\B10001.jpg.~new", "C:\\Work\\Pages\\B10001.jpg", MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(readHost(dir / "Pages" / "B10001.jpg"), "the next page again");
    EXPECT_EQ(machineNames(), (std::set<std::string>{"B10000.jpg", "B10001.jpg"}));
    // The machine lists two files and the host holds three; the one over is the page just
    // replaced.
    EXPECT_EQ(hostNames().size(), 3u) << "the page replaced was not kept";
    machine.drives().releaseSpares();
    EXPECT_EQ(hostNames(), (std::set<std::string>{"B10000.jpg", "B10001.jpg"}));
}

// A new file taken over from the spare is under its own name for whatever
// comes next.
struct Meanwhile {
    const char* name;
    // Runs while the new file is closed but still under its pending name. It gets no access to the
    // fixture, so it works through the machine's calls or Machine::current().
    std::function<void()> act;
    std::set<std::string> host;  // what the folder then holds
};

class ANewFileFromTheSpare : public SpareFileTest, public ::testing::WithParamInterface<Meanwhile> {};

TEST_P(ANewFileFromTheSpare, FindsItUnderItsName) {
    make("C:\\Work\\Pages\\B10000.jpg", "the earlier page");
    replacePage("the new page");
    make("C:\\Work\\Pages\\B10001.jpg.~new", "the next page");
    // The starting point for each act: the spare is used up and its old name gone, so whatever
    // differs afterwards was done by the act.
    ASSERT_EQ(hostNames(), (std::set<std::string>{"B10000.jpg", "B10001.jpg.~new"}));
    GetParam().act();
    EXPECT_EQ(hostNames(), GetParam().host);
}

// Only the deletion and the move change the folder. Releasing the spares at the end of the machine
// must leave B10001.jpg.~new alone, because once taken over it is an ordinary file and no longer a
// spare.
INSTANTIATE_TEST_SUITE_P(
    Acts, ANewFileFromTheSpare,
    ::testing::Values(
        Meanwhile{"ItsAttributes",
                  [] {
                      EXPECT_EQ(GetFileAttributesA("C:\\Work\\Pages\\B10001.jpg.~new"),
                                static_cast<DWORD>(FILE_ATTRIBUTE_ARCHIVE));
                  },
                  {"B10000.jpg", "B10001.jpg.~new"}},
        Meanwhile{"AListing",
                  [] {
                      WIN32_FIND_DATAA d{};
                      const HANDLE find = FindFirstFileA("C:\\Work\\Pages\\B10001*", &d);
                      ASSERT_NE(find, INVALID_HANDLE_VALUE);
                      FindClose(find);
                      EXPECT_STREQ(d.cFileName, "B10001.jpg.~new");
                      // "the next page" is 13 bytes and the spare's "the earlier page" was 16, so
                      // 13 shows the new content's length.
                      EXPECT_EQ(d.nFileSizeLow, 13u);
                  },
                  {"B10000.jpg", "B10001.jpg.~new"}},
        Meanwhile{"ItsDeletion", [] { EXPECT_TRUE(DeleteFileA("C:\\Work\\Pages\\B10001.jpg.~new")); }, {"B10000.jpg"}},
        Meanwhile{
            "AnotherFile", [] { GetFileAttributesA("C:\\Work\\elsewhere.txt"); }, {"B10000.jpg", "B10001.jpg.~new"}},
        Meanwhile{"AMoveToAnotherSpelling",
                  [] {
                      // The source is spelled in another case than the file on the host. The
                      // machine has to find it regardless of case, and the result carries the
                      // spelling given as the destination.
                      EXPECT_TRUE(MoveFileExA("C:\\Work\\Pages\\b10001.JPG.~NEW", "C:\\Work\\Pages\\B10001.jpg",
                                              MOVEFILE_REPLACE_EXISTING));
                  },
                  {"B10000.jpg", "B10001.jpg"}},
        Meanwhile{"TheEndOfTheMachine",
                  [] { win32::Machine::current()->drives().releaseSpares(); },
                  {"B10000.jpg", "B10001.jpg.~new"}}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(SpareFileTest, AFileMadeFromOutsideUnderItsNameMeanwhileStaysAsItIs) {
    make("C:\\Work\\Pages\\B10000.jpg", "the earlier page");
    replacePage("the new page");
    make("C:\\Work\\Pages\\B10001.jpg.~new", "the next page");
    // Opening the stream empties the existing file and writes into it. The machine must accept
    // that content as it is and not put its own back.
    std::ofstream(dir / "Pages" / "B10001.jpg.~new") << "someone else's file";
    EXPECT_EQ(GetFileAttributesA("C:\\Work\\Pages\\B10001.jpg.~new"), static_cast<DWORD>(FILE_ATTRIBUTE_ARCHIVE));
    EXPECT_EQ(readHost(dir / "Pages" / "B10001.jpg.~new"), "someone else's file");
    EXPECT_EQ(hostNames(), (std::set<std::string>{"B10000.jpg", "B10001.jpg.~new"})) << "a stray temporary is left";
}

TEST_F(SpareFileTest, AMoveThatFailsLeavesItForTheDeletionThatFollows) {
    make("C:\\Work\\Pages\\B10000.jpg", "the earlier page");
    replacePage("the new page");
    // The read-only page is what makes the move below fail with ERROR_ACCESS_DENIED.
    ASSERT_TRUE(SetFileAttributesA("C:\\Work\\Pages\\B10000.jpg", FILE_ATTRIBUTE_READONLY));
    // This is the very name the hidden spare has on the host, and CREATE_NEW must succeed there
    // all the same. After the failed move the file is still under that name, and deleting it
    // leaves neither it nor a spare behind.
    make("C:\\Work\\Pages\\B10000.jpg.~new", "a page that cannot go there");
    EXPECT_FALSE(
        MoveFileExA("C:\\Work\\Pages\\B10000.jpg.~new", "C:\\Work\\Pages\\B10000.jpg", MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_TRUE(DeleteFileA("C:\\Work\\Pages\\B10000.jpg.~new"));
    EXPECT_EQ(hostNames(), std::set<std::string>{"B10000.jpg"});
    EXPECT_EQ(readHost(dir / "Pages" / "B10000.jpg"), "the new page");
}

struct HeldElsewhere {
    const char* name;
    // Receives the page's host path and runs before the page is replaced, since that is when it is
    // settled whether the file is kept.
    std::function<void(const fs::path& page)> arrange;
};

class FilesHeldElsewhere : public SpareFileTest, public ::testing::WithParamInterface<HeldElsewhere> {};

// Such a file goes at once instead of being kept.
TEST_P(FilesHeldElsewhere, AreNeverTakenOver) {
    make("C:\\Work\\Pages\\B10000.jpg", "the earlier page");
    GetParam().arrange(dir / "Pages" / "B10000.jpg");
    replacePage("the new page");
    // An ordinary page would leave B10000.jpg.~new here as well; a single name shows that the
    // replaced file was not kept.
    EXPECT_EQ(hostNames(), std::set<std::string>{"B10000.jpg"});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FilesHeldElsewhere,
    ::testing::Values(HeldElsewhere{"ASecondLink",
                                    [](const fs::path& page) {
                                        // The second link goes one folder up, outside Pages, so it
                                        // does not turn up in hostNames().
                                        fs::create_hard_link(page, page.parent_path().parent_path() / "kept.jpg");
                                    }},
                      HeldElsewhere{
                          "MarksOfAnotherProgram",
                          [](const fs::path& page) { ::setxattr(page.c_str(), "user.viewer.rating", "5", 1, 0); }},
                      HeldElsewhere{"NoMarksOfTheMachine",
                                    [](const fs::path& page) {
                                        ::removexattr(page.c_str(), "user.folivex.created");
                                        ::removexattr(page.c_str(), "user.folivex.attributes");
                                    }},
                      HeldElsewhere{"AnotherMode", [](const fs::path& page) { ::chmod(page.c_str(), 0600); }}),
    [](const auto& param) { return std::string(param.param.name); });

// Both links share one inode, so reusing the replaced file would make kept.jpg read "another
// page".
TEST_F(SpareFileTest, ASecondLinkKeepsTheEarlierContent) {
    make("C:\\Work\\Pages\\B10000.jpg", "the earlier page");
    fs::create_hard_link(dir / "Pages" / "B10000.jpg", dir / "kept.jpg");
    replacePage("the new page");
    make("C:\\Work\\Pages\\B10001.jpg", "another page");
    EXPECT_EQ(readHost(dir / "kept.jpg"), "the earlier page");
}

TEST_F(SpareFileTest, ALinkPutInItsPlaceIsNeitherFollowedNorEmptied) {
    testing_support::TempDir outside;
    outside.write("target.txt", "outside");
    make("C:\\Work\\Pages\\B10000.jpg", "the earlier page");
    replacePage("the new page");
    fs::remove(dir / "Pages" / "B10000.jpg.~new");
    // Emptying the spare through this name would empty target.txt, and renaming it would make
    // B10001.jpg a link. The new page has to come out as a file of its own, with the target
    // untouched.
    fs::create_symlink(outside / "target.txt", dir / "Pages" / "B10000.jpg.~new");
    make("C:\\Work\\Pages\\B10001.jpg", "another page");
    EXPECT_EQ(readHost(outside / "target.txt"), "outside");
    EXPECT_EQ(readHost(dir / "Pages" / "B10001.jpg"), "another page");
    EXPECT_FALSE(fs::is_symlink(dir / "Pages" / "B10001.jpg"));
}

TEST_F(SpareFileTest, ItsFolderCanBeRemovedAndItsNameMadeAFolder) {
    make("C:\\Work\\Pages\\B10000.jpg", "the earlier page");
    replacePage("the new page");
    // The machine sees this name as free, so the hidden file has to give way to the folder.
    EXPECT_TRUE(CreateDirectoryA("C:\\Work\\Pages\\B10000.jpg.~new", nullptr));
    EXPECT_TRUE(fs::is_directory(dir / "Pages" / "B10000.jpg.~new"));
    EXPECT_TRUE(RemoveDirectoryA("C:\\Work\\Pages\\B10000.jpg.~new"));

    make("C:\\Work\\Pages\\B10001.jpg", "another page");
    // Leaves a new spare in the folder. Once both visible pages are deleted the machine sees an
    // empty folder while the host's still holds that file, and a host folder can only be removed
    // empty, so the spare has to go first.
    replacePage("a third page");
    EXPECT_TRUE(DeleteFileA("C:\\Work\\Pages\\B10000.jpg"));
    EXPECT_TRUE(DeleteFileA("C:\\Work\\Pages\\B10001.jpg"));
    EXPECT_TRUE(RemoveDirectoryA("C:\\Work\\Pages")) << "error " << GetLastError();
    EXPECT_FALSE(fs::exists(dir / "Pages"));
}

}  // namespace
}  // namespace win32test
