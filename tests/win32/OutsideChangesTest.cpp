// Changes made to a page folder from outside the machine, between or during
// its calls: a file outside the folder is never written through, nothing
// blocks, and what the machine kept of the folder never stands for what is
// there now.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>

#include "platform/win32/files/FileFailure.h"
#include "platform/win32/files/HostFolder.h"
#include "platform/win32/kernel32.h"
#include "tests/win32/FileSupport.h"
#include "tests/win32/MachineTest.h"

namespace win32test {
namespace {

namespace fs = std::filesystem;

// Fixture with two host folders: the base class mounts `dir` as C:\Work, while `outside` is not
// mounted by the fixture. Tests plant links from the first to the second and then compare
// `kept.jpg` with `kOutside` to see whether a call wrote through one.
class OutsideChanges : public MachineTest {
protected:
    OutsideChanges() {
        fs::create_directories(dir / "Pages");
        outside.write("kept.jpg", kOutside);
    }

    // A file made through the machine, as a page is.
    static bool make(const char* path, std::string_view text, DWORD disposition = CREATE_NEW) {
        // No sharing is granted, and the default CREATE_NEW makes the call fail when the name is
        // already there, so a true result also says the name was free.
        const HANDLE h = CreateFileA(path, GENERIC_WRITE, 0, nullptr, disposition, 0, 0);
        if (h == INVALID_HANDLE_VALUE) return false;
        DWORD n = 0;
        // A short write counts as a failure, so true means the whole text went in.
        const bool ok = WriteFile(h, text.data(), static_cast<DWORD>(text.size()), &n, nullptr) && n == text.size();
        // CloseHandle stands first so that the handle is closed even when the write failed.
        return CloseHandle(h) && ok;
    }

    // The page written beside and moved over the earlier one, the way the
    // program saves a page.
    static bool save(const char* page, std::string_view text) {
        const std::string pending = std::string(page) + ".~new";
        // The result is dropped because there is often nothing to delete. If something stays at
        // the name, the CREATE_NEW in `make` fails and so does the save.
        DeleteFileA(pending.c_str());
        // The move runs only after a complete write, so a half-written temporary never replaces
        // the page.
        return make(pending.c_str(), text) && MoveFileExA(pending.c_str(), page, MOVEFILE_REPLACE_EXISTING);
    }

    // Reads the host folder directly, so temporaries and spares show up too. The set makes
    // comparisons independent of the order in which the host lists names.
    std::set<std::string> hostNames(const fs::path& folder) const {
        std::set<std::string> names;
        for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
        return names;
    }

    // The case ASecondLinkToTheSpareMadeOutside writes this same text as a literal; change both
    // together or its comparisons fail.
    static constexpr const char* kOutside = "a file outside the page folders";
    testing_support::TempDir outside;
};

// What is planted at the next page's temporary name before the machine
// gets there: the file outside stays as it was, whatever the call.
struct Planted {
    const char* name;
    // `at` is the host path where the entry goes. `outsideFile` is what the two kinds of link
    // point to; the pipe has no use for it.
    std::function<void(const fs::path& at, const fs::path& outsideFile)> plant;
};

class PlantedAtTheTemporary : public OutsideChanges, public ::testing::WithParamInterface<Planted> {};

// Runs every call below against one kind of planted entry. A call that waited on the pipe would
// show as a test that hangs, since nothing ever opens its other end.
TEST_P(PlantedAtTheTemporary, IsNeverWrittenThroughNorWaitedOn) {
    const fs::path at = dir / "Pages" / "B10000.jpg.~new";
    // The same file as `at`, as the machine names it, and also the pending name that `save` builds
    // for B10000.jpg.
    const char* temporary = "C:\\Work\\Pages\\B10000.jpg.~new";
    struct Call {
        const char* name;
        std::function<bool()> act;
    };
    const Call calls[] = {
        {"CREATE_NEW", [&] { return make(temporary, "page"); }},
        {"CREATE_ALWAYS", [&] { return make(temporary, "page", CREATE_ALWAYS); }},
        {"TRUNCATE_EXISTING", [&] { return make(temporary, "page", TRUNCATE_EXISTING); }},
        {"OPEN_ALWAYS", [&] { return make(temporary, "page", OPEN_ALWAYS); }},
        {"OPEN_EXISTING for writing", [&] { return make(temporary, "page", OPEN_EXISTING); }},
        {"read",
         [&] {
             // A plain POSIX open of a pipe for reading blocks until a writer comes, so this call
             // has to return without one.
             const HFILE f = _lopen(temporary, OF_READ);
             return f != HFILE_ERROR && _lclose(f) == 0;
         }},
        {"attributes set", [&] { return SetFileAttributesA(temporary, FILE_ATTRIBUTE_HIDDEN) != FALSE; }},
        {"the page saved", [&] { return save("C:\\Work\\Pages\\B10000.jpg", "page"); }},
    };
    for (const Call& call : calls) {
        SCOPED_TRACE(call.name);
        std::error_code ec;
        // Whatever the last call left is cleared first, because planting a link or a pipe fails on
        // a name that is taken. `kept.jpg` is not restored between calls, so damage from one call
        // also fails the later ones.
        fs::remove(at, ec);
        fs::remove(dir / "Pages" / "B10000.jpg", ec);
        GetParam().plant(at, outside / "kept.jpg");
        // The result is ignored on purpose: a call may refuse the entry or replace it, and only
        // the files left afterwards are judged.
        call.act();
        EXPECT_EQ(readHost(outside / "kept.jpg"), kOutside);
        // A page that is there is the machine's own, whole.
        if (fs::exists(dir / "Pages" / "B10000.jpg")) {
            // Only the last call, the save, writes this name. The page may be absent, but a
            // partial one is a failure.
            EXPECT_EQ(readHost(dir / "Pages" / "B10000.jpg"), "page");
        }
        struct stat st {};
        // lstat looks at the entry itself, so a symbolic link or a pipe is not a regular file
        // here. A hard link still in place shares its inode with `kept.jpg` and has a link count
        // of 2, so it is left out as well.
        if (::lstat(at.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 1) {
            // Only a file the machine made itself is there in its place.
            EXPECT_EQ(readHost(at), "page");
        }
    }
}

// The names become part of the test names, so they may hold only letters, digits and underscores.
// The ASSERT in the pipe's lambda leaves just that lambda; the test body goes on.
INSTANTIATE_TEST_SUITE_P(
    Plants, PlantedAtTheTemporary,
    ::testing::Values(Planted{"AHardLinkToAFileOutside",
                              [](const fs::path& at, const fs::path& file) { fs::create_hard_link(file, at); }},
                      Planted{"ASymbolicLinkToAFileOutside",
                              [](const fs::path& at, const fs::path& file) { fs::create_symlink(file, at); }},
                      Planted{"AFifo",
                              [](const fs::path& at, const fs::path&) { ASSERT_EQ(::mkfifo(at.c_str(), 0644), 0); }}),
    [](const auto& param) { return std::string(param.param.name); });

// Planted after the look-up, just before the file is made: the folder makes
// it new or not at all.
TEST_F(OutsideChanges, ANameTakenBetweenTheLookUpAndTheCreationFailsTheCreation) {
    ASSERT_EQ(::mkfifo((outside / "fifo").c_str(), 0644), 0);
    for (const char* planted : {"link", "fifo"}) {
        SCOPED_TRACE(planted);
        const fs::path at = dir / "Pages" / "B10001.jpg.~new";
        fs::remove(at);
        // Resolved while the name is still free. The plant comes after this, so `r` holds an
        // answer that is out of date by the time the file is made.
        const auto r = machine.drives().resolve(u"C:\\Work\\Pages\\B10001.jpg.~new");
        ASSERT_TRUE(r && r->folder != nullptr && !r->exists);
        if (std::string(planted) == "link")
            fs::create_hard_link(outside / "kept.jpg", at);
        else
            ASSERT_EQ(::mkfifo(at.c_str(), 0644), 0);
        struct stat made {};
        int error = 0;
        // Called on the folder directly, so no second look-up can notice the plant first. Both
        // kinds must give EEXIST, and the pipe must do so without blocking, although it is opened
        // for writing with no reader.
        EXPECT_EQ(r->folder->create(r->name, O_WRONLY, made, error), -1);
        EXPECT_EQ(error, EEXIST);
        EXPECT_EQ(readHost(outside / "kept.jpg"), kOutside);
    }
}

TEST_F(OutsideChanges, ACreationThatMeetsAPlantedNameSaysWhichFileAndWhy) {
    fs::create_hard_link(outside / "kept.jpg", dir / "Pages" / "B10000.jpg.~new");
    EXPECT_FALSE(make("C:\\Work\\Pages\\B10000.jpg.~new", "page"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_EXISTS));
    // The failure names the host's path, not the Windows path the program passed.
    EXPECT_EQ(machine.lastFileFailure().hostPath, (dir / "Pages" / "B10000.jpg.~new").string());
    EXPECT_FALSE(machine.lastFileFailure().reason.empty());
}

// A spare's name can be anyone's once the machine let go of it: a file put
// there is not taken over, however much it looks like the spare.
struct AtTheSpare {
    const char* name;
    std::function<void(const fs::path& spare, const fs::path& outsideFile)> arrange;
};

class SomethingAtTheSparesName : public OutsideChanges, public ::testing::WithParamInterface<AtTheSpare> {};

TEST_P(SomethingAtTheSparesName, StaysAsItIs) {
    ASSERT_TRUE(make("C:\\Work\\Pages\\B10000.jpg", "the earlier page"));
    // Saving over an existing page is what leaves a spare behind, under the temporary name the
    // save used. The assertion on `spare` stops the test if none was kept, as the cases would then
    // prove nothing.
    ASSERT_TRUE(save("C:\\Work\\Pages\\B10000.jpg", "the new page"));
    const fs::path spare = dir / "Pages" / "B10000.jpg.~new";
    ASSERT_TRUE(fs::exists(spare)) << "no spare was kept";
    GetParam().arrange(spare, outside / "kept.jpg");
    // A pipe is never read, here either.
    const bool plain = fs::is_regular_file(fs::symlink_status(spare));
    // Read after the arranging, so this is the content of whatever now lies at the name, not of
    // the spare as the machine left it.
    const std::string before = plain ? readHost(spare) : "";
    // Making another new page gives the machine a chance to reuse its spare. Had it taken over the
    // arranged file, that file would be gone from its name or hold "another page".
    ASSERT_TRUE(make("C:\\Work\\Pages\\B10001.jpg", "another page"));
    EXPECT_EQ(readHost(dir / "Pages" / "B10001.jpg"), "another page");
    EXPECT_EQ(readHost(outside / "kept.jpg"), kOutside);
    if (plain) {
        EXPECT_EQ(readHost(spare), before);
    } else {
        EXPECT_TRUE(fs::is_fifo(fs::symlink_status(spare)));
    }
    // Letting go of the spares must not reach the outside file through a shared inode either.
    // Whether the name itself survives is left open.
    machine.drives().releaseSpares();
    EXPECT_EQ(readHost(outside / "kept.jpg"), kOutside);
}

INSTANTIATE_TEST_SUITE_P(Cases, SomethingAtTheSparesName,
                         ::testing::Values(AtTheSpare{"AStrangersFileOfTheSameSize",
                                                      [](const fs::path& spare, const fs::path&) {
                                                          // The size is taken before the removal, so the new
                                                          // file matches the spare in name, size and attribute
                                                          // mark and differs in being another file.
                                                          const auto size = fs::file_size(spare);
                                                          fs::remove(spare);
                                                          std::ofstream(spare, std::ios::binary)
                                                              << std::string(size, 's');
                                                          // It even carries the machine's marks.
                                                          const DWORD archive = FILE_ATTRIBUTE_ARCHIVE;
                                                          ::setxattr(spare.c_str(), "user.folivex.attributes", &archive,
                                                                     sizeof archive, 0);
                                                      }},
                                           AtTheSpare{"ASecondLinkToTheSpareMadeOutside",
                                                      [](const fs::path& spare, const fs::path& file) {
                                                          // `kept.jpg` becomes a second name of the spare's
                                                          // own inode. Writing the usual text through it fills
                                                          // both names, so any later write into the spare
                                                          // would show in `kept.jpg`.
                                                          fs::remove(file);
                                                          fs::create_hard_link(spare, file);
                                                          std::ofstream(file, std::ios::binary)
                                                              << "a file outside the page folders";
                                                      }},
                                           AtTheSpare{"AHardLinkToAFileOutside",
                                                      [](const fs::path& spare, const fs::path& file) {
                                                          // The reverse of the case before: the spare's name
                                                          // now leads to the inode of `kept.jpg`.
                                                          fs::remove(spare);
                                                          fs::create_hard_link(file, spare);
                                                      }},
                                           AtTheSpare{"AFifo",
                                                      [](const fs::path& spare, const fs::path&) {
                                                          fs::remove(spare);
                                                          ASSERT_EQ(::mkfifo(spare.c_str(), 0644), 0);
                                                      }}),
                         [](const auto& param) { return std::string(param.param.name); });

// A folder the program moved is reached by its name again: nothing goes into
// the folder it was before.
TEST_F(OutsideChanges, AFolderMovedByTheProgramIsNotWrittenIntoUnderItsOldName) {
    ASSERT_TRUE(make("C:\\Work\\Pages\\B10000.jpg", "page"));
    // The machine makes this move itself, so it has to take effect at once: unlike the next test,
    // no new stretch is started before the old name is used again.
    ASSERT_TRUE(MoveFileExA("C:\\Work\\Pages", "C:\\Work\\Moved", 0));
    ASSERT_TRUE(CreateDirectoryA("C:\\Work\\Pages", nullptr));
    ASSERT_TRUE(make("C:\\Work\\Pages\\B10001.jpg", "new page"));
    // Comparing whole sets also catches a page that landed in the wrong folder and any temporary
    // left behind.
    EXPECT_EQ(hostNames(dir / "Pages"), std::set<std::string>{"B10001.jpg"});
    EXPECT_EQ(hostNames(dir / "Moved"), std::set<std::string>{"B10000.jpg"});
}

// Moved from outside: after the machine's next yield it finds the folder by
// its name again.
TEST_F(OutsideChanges, AFolderMovedFromOutsideIsFoundByItsNameAfterAYield) {
    ASSERT_TRUE(make("C:\\Work\\Pages\\B10000.jpg", "page"));
    fs::rename(dir / "Pages", dir / "Moved");
    fs::create_directory(dir / "Pages");
    // Stands for the yield. The move was made behind the machine's back, so the name is used again
    // only after this call.
    machine.drives().newStretch();
    ASSERT_TRUE(make("C:\\Work\\Pages\\B10001.jpg", "new page"));
    EXPECT_EQ(hostNames(dir / "Pages"), std::set<std::string>{"B10001.jpg"});
    EXPECT_EQ(hostNames(dir / "Moved"), std::set<std::string>{"B10000.jpg"});
}

TEST_F(OutsideChanges, NoWindowsPathLeadsOutOfItsDrive) {
    // C:\Work is the mounted folder itself, so one ".." from it already leaves the drive. The
    // fourth path would end inside Pages and is refused all the same: ".." is turned down wherever
    // it leads. The last checks that ".." with a space after it does not pass as an ordinary name.
    const char* paths[] = {
        "C:\\Work\\..\\escaped.txt",         "C:\\Work\\Pages\\..\\..\\escaped.txt", "C:/Work/../escaped.txt",
        "C:\\Work\\Pages\\..\\Pages\\x.txt", "C:\\Work\\.. \\escaped.txt",
    };
    for (const char* path : paths) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(make(path, "x"));
        EXPECT_FALSE(CreateDirectoryA(path, nullptr));
        EXPECT_EQ(GetFileAttributesA(path), INVALID_FILE_ATTRIBUTES);
    }
    EXPECT_FALSE(fs::exists(dir.path().parent_path() / "escaped.txt"));
    EXPECT_FALSE(fs::exists(dir / "Pages" / "x.txt"));
}

// The walk a kernel without openat2 takes refuses what openat2 refuses.
TEST_F(OutsideChanges, TheFolderWalkRefusesLinksAndDotDotWithAndWithoutOpenat2) {
    fs::create_directories(dir / "Pages" / "Inner");
    // The link's target exists, so a refusal comes from the link and not from a missing folder.
    fs::create_directory_symlink(outside.path(), dir / "Pages" / "Link");
    // An O_PATH descriptor cannot be read from; it only marks where the walks below start.
    const int root = ::open(dir.path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(root, 0);
    for (const bool without : {false, true}) {
        SCOPED_TRACE(without ? "without openat2" : "with openat2");
        int error = 0;
        // The last argument leaves openat2 out, and both rounds must give the same answers. This
        // allowed path shows that the refusals below are not just a walk that always fails.
        const int inner = win32::files::openBeneath(root, "Pages/Inner", error, without);
        EXPECT_GE(inner, 0);
        if (inner >= 0) ::close(inner);
        for (const char* refused : {"Pages/Link", "Pages/Link/x", "Pages/..", "Pages/../..", ".."}) {
            SCOPED_TRACE(refused);
            // Cleared each time, so a nonzero value afterwards was set by this call.
            error = 0;
            const int fd = win32::files::openBeneath(root, refused, error, without);
            EXPECT_EQ(fd, -1);
            EXPECT_NE(error, 0);
            if (fd >= 0) ::close(fd);
        }
    }
    ::close(root);

    // And the machine's own writes take it when told to.
    machine.drives().options().walkWithoutOpenat2 = true;
    // Begins a new stretch, as after a yield, so that the writes below look their folders up with
    // the option already set.
    machine.drives().newStretch();
    EXPECT_TRUE(make("C:\\Work\\Pages\\Inner\\a.txt", "a"));
    EXPECT_EQ(readHost(dir / "Pages" / "Inner" / "a.txt"), "a");
    EXPECT_FALSE(make("C:\\Work\\Pages\\Link\\b.txt", "b"));
    // A link on the way is reported as access denied, not as a path that was not found.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_FALSE(fs::exists(outside / "b.txt"));
}

// What the folder remembers of a file holds only while the file is as it
// was then: the same inode changed from outside is read again.
TEST_F(OutsideChanges, RememberedAttributesGoWhenTheFileChangesInPlace) {
    if (!userXattrsWork(dir.path())) GTEST_SKIP() << "no user extended attributes here";
    struct Change {
        const char* name;
        std::function<void(const fs::path& page)> apply;
    };
    // Each change keeps the inode and alters something a stat shows: the size, the write time or
    // the mode. UTIME_OMIT leaves the access time alone.
    const Change changes[] = {
        {"rewritten longer", [](const fs::path& page) { std::ofstream(page, std::ios::app) << " and more"; }},
        {"its write time moved",
         [](const fs::path& page) {
             const struct timespec times[2] = {{0, UTIME_OMIT}, {1'000'000'000, 0}};
             ::utimensat(AT_FDCWD, page.c_str(), times, 0);
         }},
        {"its mode changed", [](const fs::path& page) { ::chmod(page.c_str(), 0640); }},
    };
    const DWORD hidden = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE;
    int n = 0;
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        // Each change gets a page of its own, B10000.jpg to B10002.jpg, so nothing remembered from
        // one round can answer for the next.
        const std::string name = "B1000" + std::to_string(n++) + ".jpg";
        const std::string path = "C:\\Work\\Pages\\" + name;
        const fs::path page = dir / "Pages" / name;
        ASSERT_TRUE(make(path.c_str(), "page"));
        // Besides checking the start, this look-up gives the machine attributes without the hidden
        // bit to remember. Without it, the last look-up could pass simply by being the first.
        ASSERT_EQ(GetFileAttributesA(path.c_str()), static_cast<DWORD>(FILE_ATTRIBUTE_ARCHIVE));
        // Marked hidden from outside, on the same inode, with the change.
        ASSERT_EQ(::setxattr(page.c_str(), "user.folivex.attributes", &hidden, sizeof hidden, 0), 0);
        change.apply(page);
        // Only the hidden bit is compared, as the change itself may affect other attributes.
        EXPECT_EQ(GetFileAttributesA(path.c_str()) & FILE_ATTRIBUTE_HIDDEN, static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN));
    }
}

// The descriptor that opendir holds is counted too, so a result is good only for comparing with
// another one from here. Zero means the listing could not be opened.
std::size_t openDescriptors() {
    std::size_t n = 0;
    DIR* d = ::opendir("/proc/self/fd");
    if (d == nullptr) return 0;
    while (const dirent* e = ::readdir(d))
        if (e->d_name[0] != '.') ++n;
    ::closedir(d);
    return n;
}

TEST_F(OutsideChanges, SparesAndFoldersLeaveNoDescriptorOpen) {
    ASSERT_TRUE(make("C:\\Work\\Pages\\B10000.jpg", "page"));
    ASSERT_TRUE(save("C:\\Work\\Pages\\B10000.jpg", "page 0"));
    // Counted after a first make and save, so that descriptors the machine opens on first use and
    // keeps are already in the number.
    const std::size_t before = openDescriptors();
    ASSERT_GT(before, 0u);
    // With 40 rounds, one descriptor lost in each would put the final count 40 too high.
    for (int i = 0; i < 40; ++i) {
        const std::string folder = "C:\\Work\\Pages\\F" + std::to_string(i);
        const std::string page = folder + "\\B10000.jpg";
        ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
        ASSERT_TRUE(make(page.c_str(), "page"));
        ASSERT_TRUE(save(page.c_str(), "page again")) << "a spare in the folder";
        ASSERT_TRUE(save("C:\\Work\\Pages\\B10000.jpg", "page " + std::to_string(i)));
        ASSERT_TRUE(DeleteFileA(page.c_str()));
        // The host removes only empty folders, so a spare left by the save above must be gone by
        // now, although releaseSpares is called only further down.
        ASSERT_TRUE(RemoveDirectoryA(folder.c_str())) << "error " << GetLastError();
        machine.drives().releaseSpares();
        machine.drives().newStretch();
    }
    EXPECT_EQ(openDescriptors(), before);
    // The last round ended by releasing the spares, so not even a temporary name may remain beside
    // the page.
    EXPECT_EQ(hostNames(dir / "Pages"), std::set<std::string>{"B10000.jpg"});
}

}  // namespace
}  // namespace win32test
