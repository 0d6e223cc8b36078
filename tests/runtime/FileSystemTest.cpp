// Directory look-up, folders, file lengths and whole-file reads and writes
// on the machine's files, with the runtime's error numbers.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include <sys/xattr.h>

#include "platform/runtime/FileSystem.h"
#include "platform/win32/kernel32.h"
#include "tests/runtime/RuntimeTest.h"

namespace runtimetest {
namespace {

namespace fs = std::filesystem;
using runtime::Dir;

// Works on a temporary folder from two sides: the runtime sees it as C:\Work, while the tests
// prepare and inspect the same files through the host's own file functions. Names are matched
// without regard to letter case, and failures are compared by error number through errorOf. Hidden
// and system attributes depend on user extended attributes of the host's file system, so
// userXattrsWork tries to set one on a probe file and the test that needs them is skipped when
// that fails.
bool userXattrsWork(const fs::path& folder) {
    const auto probe = folder / ".xattr-probe";
    // The temporary stream closes at the end of this statement, so the probe file exists before
    // the attribute is set on it.
    std::ofstream(probe).put('x');
    const char value = '1';
    const bool ok = ::setxattr(probe.c_str(), "user.folivex.probe", &value, 1, 0) == 0;
    fs::remove(probe);
    return ok;
}

// Reads through the host, not the runtime, so a write is not checked with the code under test. A
// missing file also gives an empty vector.
std::vector<std::uint8_t> hostBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class FileSystemTest : public RuntimeTest {};

TEST_F(FileSystemTest, DirGivesTheOnDiskNameOfAPlainFile) {
    dir.write("Notes.TXT", "n");
    dir.write("ro.txt", "r");
    SetFileAttributesA("C:\\Work\\ro.txt", FILE_ATTRIBUTE_READONLY);
    fs::create_directory(dir / "Folder");
    EXPECT_EQ(Dir(u"C:\\Work\\notes.txt"), u"Notes.TXT");
    EXPECT_EQ(Dir(u"C:\\WORK\\NOTES.TXT", runtime::kAttrNormal), u"Notes.TXT");
    EXPECT_EQ(Dir(u"C:\\Work\\ro.txt"), u"ro.txt") << "read-only files are ordinary files";
    // A missing file, folder or drive gives an empty string and not an error.
    EXPECT_EQ(Dir(u"C:\\Work\\missing.txt"), u"");
    EXPECT_EQ(Dir(u"C:\\Work\\nowhere\\notes.txt"), u"");
    EXPECT_EQ(Dir(u"D:\\notes.txt"), u"");
    // Folders only when asked for.
    EXPECT_EQ(Dir(u"C:\\Work\\folder"), u"");
    EXPECT_EQ(Dir(u"C:\\Work\\folder", runtime::kAttrDirectory), u"Folder");
}

TEST_F(FileSystemTest, DirKeepsTheLetterCaseOfTheLibraryFile) {
    testing_support::TempDir system;
    // The library folder is a second temporary folder, mounted at its own path beside C:\Work.
    machine.drives().mount(u"C:\\WINDOWS\\system32", system.path());
    system.write("IJL11.DLL", "module");
    const std::u16string found = Dir(u"C:\\WINDOWS\\system32\\ijl11.dll", 0);
    EXPECT_EQ(found, u"IJL11.DLL");
    EXPECT_NE(found, u"ijl11.dll");
    // Must go before the lower-case name is written: a case-sensitive host would keep both files,
    // and either could match the look-up.
    fs::remove(system / "IJL11.DLL");
    system.write("ijl11.dll", "module");
    EXPECT_EQ(Dir(u"C:\\WINDOWS\\system32\\ijl11.dll", 0), u"ijl11.dll");
}

TEST_F(FileSystemTest, DirSkipsHiddenSystemAndFolderEntries) {
    if (!userXattrsWork(dir.path()))
        GTEST_SKIP() << "the temporary folder's file system lacks user extended attributes: no hidden files";
    dir.write("hidden.txt", "h");
    dir.write("system.txt", "s");
    dir.write("plain.txt", "p");
    fs::create_directory(dir / "folder.txt");
    // If the attribute were not set, the file would count as ordinary and the checks below would
    // fail for the wrong reason.
    ASSERT_TRUE(SetFileAttributesA("C:\\Work\\hidden.txt", FILE_ATTRIBUTE_HIDDEN));
    ASSERT_TRUE(SetFileAttributesA("C:\\Work\\system.txt", FILE_ATTRIBUTE_SYSTEM));
    EXPECT_EQ(Dir(u"C:\\Work\\hidden.txt"), u"");
    EXPECT_EQ(Dir(u"C:\\Work\\system.txt"), u"");
    EXPECT_EQ(Dir(u"C:\\Work\\hidden.txt", runtime::kAttrHidden), u"hidden.txt");
    EXPECT_EQ(Dir(u"C:\\Work\\system.txt", runtime::kAttrSystem), u"system.txt");
    // Of all the matches, the one ordinary file.
    EXPECT_EQ(Dir(u"C:\\Work\\*.txt"), u"plain.txt");
    // Three entries still match the pattern, hidden, system and folder, yet none is ordinary, so
    // the answer is empty.
    fs::remove(dir / "plain.txt");
    EXPECT_EQ(Dir(u"C:\\Work\\*.txt"), u"");
}

TEST_F(FileSystemTest, MkDir) {
    runtime::MkDir(u"C:\\Work\\DCIM");
    EXPECT_TRUE(fs::is_directory(dir / "DCIM"));
    runtime::MkDir(u"C:\\Work\\DCIM\\100MEDIA");
    EXPECT_TRUE(fs::is_directory(dir / "DCIM" / "100MEDIA"));
    dir.write("plain", "a file");
    struct Case {
        const char16_t* path;
        int error;
    };
    // Error 75 means the name is already taken, by a folder in whatever letter case or by a file.
    // Error 76 means the parent is missing or is not a folder.
    const Case cases[] = {
        {u"C:\\Work\\DCIM", 75},
        {u"C:\\Work\\dcim\\100media", 75},
        {u"C:\\Work\\plain", 75},
        {u"C:\\Work\\missing\\100MEDIA", 76},
        {u"C:\\Work\\plain\\100MEDIA", 76},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(utf8(c.path));
        EXPECT_EQ(errorOf([&] { runtime::MkDir(c.path); }), c.error);
    }
}

TEST_F(FileSystemTest, FileLen) {
    dir.write("B10000.jpg", std::string(1234, 'x'));
    dir.write("empty", "");
    EXPECT_EQ(runtime::FileLen(u"C:\\Work\\b10000.JPG"), 1234);
    EXPECT_EQ(runtime::FileLen(u"C:\\Work\\empty"), 0);
    EXPECT_EQ(errorOf([] { runtime::FileLen(u"C:\\Work\\B09999.jpg"); }), 53);
    // A missing folder gives 53 here, while Kill and ReadAllBytes give 76 for it.
    EXPECT_EQ(errorOf([] { runtime::FileLen(u"C:\\Work\\nowhere\\B10000.jpg"); }), 53);
}

TEST_F(FileSystemTest, Kill) {
    dir.write("gone.txt", "g");
    runtime::Kill(u"C:\\Work\\GONE.txt");
    EXPECT_FALSE(fs::exists(dir / "gone.txt"));
    EXPECT_EQ(errorOf([] { runtime::Kill(u"C:\\Work\\gone.txt"); }), 53);
    EXPECT_EQ(errorOf([] { runtime::Kill(u"C:\\Work\\nowhere\\gone.txt"); }), 76);
    dir.write("kept.txt", "k");
    SetFileAttributesA("C:\\Work\\kept.txt", FILE_ATTRIBUTE_READONLY);
    // The read-only attribute blocks deletion with 75, and the file must still be there
    // afterwards.
    EXPECT_EQ(errorOf([] { runtime::Kill(u"C:\\Work\\kept.txt"); }), 75);
    EXPECT_TRUE(fs::exists(dir / "kept.txt"));
}

TEST_F(FileSystemTest, ReadAllBytes) {
    // The explicit length is needed because of the zero byte: without it the string would end
    // after the B. It takes the first ten bytes of the literal.
    const std::string content("B\0M\xFF\x01 bytes", 10);
    dir.write("data.bin", content);
    const std::vector<std::uint8_t> got = runtime::ReadAllBytes(u"C:\\Work\\DATA.BIN");
    EXPECT_EQ(std::string(got.begin(), got.end()), content);
    dir.write("empty.bin", "");
    EXPECT_TRUE(runtime::ReadAllBytes(u"C:\\Work\\empty.bin").empty());
    EXPECT_EQ(errorOf([] { runtime::ReadAllBytes(u"C:\\Work\\missing.bin"); }), 53);
    EXPECT_EQ(errorOf([] { runtime::ReadAllBytes(u"C:\\Work\\nowhere\\data.bin"); }), 76);
}

TEST_F(FileSystemTest, WriteAllBytesReplacesTheFile) {
    dir.write("page.bmp", std::string(5000, 'o'));
    const std::vector<std::uint8_t> bytes{1, 2, 3, 0, 255};
    // Five bytes replace 5000, so an old tail left behind would show in the comparison. The
    // upper-case name must reach the existing page.bmp and not create a second file.
    runtime::WriteAllBytes(u"C:\\Work\\PAGE.bmp", bytes);
    EXPECT_EQ(hostBytes(dir / "page.bmp"), bytes);
    runtime::WriteAllBytes(u"C:\\Work\\new.bmp", bytes);
    EXPECT_EQ(hostBytes(dir / "new.bmp"), bytes);
    runtime::WriteAllBytes(u"C:\\Work\\new.bmp", {});
    // file_size throws for a missing file, so this also shows that an empty write leaves the file
    // in place.
    EXPECT_EQ(fs::file_size(dir / "new.bmp"), 0u);

    EXPECT_EQ(errorOf([&] { runtime::WriteAllBytes(u"C:\\Work\\nowhere\\x.bmp", bytes); }), 76);
    dir.write("ro.bmp", "keep");
    SetFileAttributesA("C:\\Work\\ro.bmp", FILE_ATTRIBUTE_READONLY);
    EXPECT_EQ(errorOf([&] { runtime::WriteAllBytes(u"C:\\Work\\ro.bmp", bytes); }), 75);
    // The refusal has to come before the file is emptied, or the old content would be lost.
    EXPECT_EQ(hostBytes(dir / "ro.bmp"), (std::vector<std::uint8_t>{'k', 'e', 'e', 'p'}));
}

}  // namespace
}  // namespace runtimetest
