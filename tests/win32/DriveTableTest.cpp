// Windows paths through the drive table: letter case, mounts, and names
// that must be refused.
#include <filesystem>
#include <set>
#include <string>

#include "platform/win32/kernel32.h"
#include "tests/win32/FileSupport.h"
#include "tests/win32/MachineTest.h"

namespace win32test {
namespace {

namespace fs = std::filesystem;

// Windows paths are resolved against a temporary host folder mounted as C:\Work, and the outcome
// is checked both in the drive table's own answer and through the file calls. The fixture lays out
// the same small tree for each test, with mixed case, a Cyrillic name and one name repeated at two
// levels. Tests that expect refusals list the host folder before and after, one level deep, so
// that a call which reports failure but still leaves an entry behind is caught.
std::set<std::string> entriesOf(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
    return names;
}

class DriveTableTest : public MachineTest {
protected:
    // C:\Work sits one level down, so that whatever escapes it would land in
    // a folder of this test's own.
    DriveTableTest() : root(dir.path() / "root") {
        fs::create_directories(root);
        machine.drives().mount(u"C:\\Work", root);
        dir.write("root/SubDir/ReadMe.TXT", "hello");
        dir.write("root/Отчёт.txt", "report");
        dir.write("root/a.txt", "top");
        // The name a.txt exists at both levels, so a path resolved to the wrong folder would still
        // find a file; comparing host paths shows which one it was.
        dir.write("root/sub/a.txt", "inner");
    }

    fs::path root;

    // Converts the path to the code page before searching. A failed search is recorded without
    // ending the test, and the caller then compares whatever d holds, which starts as zeros.
    WIN32_FIND_DATAA findOne(std::u16string_view path) {
        WIN32_FIND_DATAA d{};
        const HANDLE h = FindFirstFileA(ansi(path).c_str(), &d);
        EXPECT_NE(h, INVALID_HANDLE_VALUE) << win32::utf16ToUtf8(path);
        if (h != INVALID_HANDLE_VALUE) FindClose(h);
        return d;
    }
};

TEST_F(DriveTableTest, ComponentsResolveWithoutRegardToCaseAndKeepTheirDiskSpelling) {
    const char16_t* spellings[] = {u"C:\\Work\\SubDir\\ReadMe.TXT", u"c:\\work\\subdir\\readme.txt",
                                   u"C:\\WORK\\SUBDIR\\README.TXT", u"C:/Work/subDIR/rEADmE.txt"};
    for (const char16_t* p : spellings) {
        SCOPED_TRACE(win32::utf16ToUtf8(p));
        const auto r = machine.drives().resolve(p);
        ASSERT_TRUE(r.has_value());
        EXPECT_TRUE(r->exists);
        // The answer carries the spelling on disk, not the one asked for:
        // c:\work\subdir\readme.txt gives root/SubDir/ReadMe.TXT. On a case-sensitive host the
        // asked spelling would name nothing.
        EXPECT_EQ(r->host, root / "SubDir" / "ReadMe.TXT");
        EXPECT_STREQ(findOne(p).cFileName, "ReadMe.TXT");
        // This fails for a missing file too, since INVALID_FILE_ATTRIBUTES has every bit set, the
        // directory bit included.
        EXPECT_EQ(GetFileAttributesA(ansi(p).c_str()) & FILE_ATTRIBUTE_DIRECTORY, 0u);
    }
    // Cyrillic names fold too, and come back in the code page.
    EXPECT_STREQ(findOne(u"C:\\Work\\ОТЧЁТ.TXT").cFileName, ansi(u"Отчёт.txt").c_str());
    EXPECT_STREQ(findOne(u"C:\\Work\\отчёт.txt").cFileName, ansi(u"Отчёт.txt").c_str());
}

TEST_F(DriveTableTest, WritingUnderAnotherSpellingWritesTheFileThatIsThere) {
    const HANDLE h = CreateFileA("C:\\WORK\\SUBDIR\\readme.TXT", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, 0);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD n = 0;
    WriteFile(h, "new", 3, &n, nullptr);
    CloseHandle(h);
    // A second file differing only in case would show up here as an extra entry.
    EXPECT_EQ(entriesOf(root / "SubDir"), (std::set<std::string>{"ReadMe.TXT"}));
    // The new text is shorter than the old, so this also proves truncation: writing over "hello"
    // in place would leave "newlo".
    EXPECT_EQ(readHost(root / "SubDir" / "ReadMe.TXT"), "new");

    // A new file takes the spelling it is given, inside the folder as it is spelt on disk.
    const HANDLE n2 = CreateFileA("C:\\work\\SUBDIR\\Neu.txt", GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, 0);
    ASSERT_NE(n2, INVALID_HANDLE_VALUE);
    CloseHandle(n2);
    EXPECT_EQ(entriesOf(root / "SubDir"), (std::set<std::string>{"Neu.txt", "ReadMe.TXT"}));
}

TEST_F(DriveTableTest, APathUnderNoMountDoesNotExist) {
    const char* paths[] = {"D:\\a.txt", "C:\\Other\\a.txt", "C:\\Workshop\\a.txt",
                           "C:\\",      "C:\\a.txt",        "Z:\\Work\\a.txt"};
    const std::set<std::string> before = entriesOf(root);
    for (const char* p : paths) {
        SCOPED_TRACE(p);
        EXPECT_FALSE(machine.drives().resolve(machine.codePage().fromAnsi(p)).has_value());
        // Clears the code left by the previous round, which would otherwise satisfy the check
        // below.
        SetLastError(0);
        EXPECT_EQ(GetFileAttributesA(p), INVALID_FILE_ATTRIBUTES);
        EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
        EXPECT_EQ(CreateFileA(p, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, 0), INVALID_HANDLE_VALUE);
        EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
    }
    EXPECT_EQ(entriesOf(root), before);
}

TEST_F(DriveTableTest, DotDotAndInvalidNamesAreRefused) {
    // A dot-dot is refused even where it would stay inside the mount, as in sub\..\a.txt. Device
    // names count with an extension and in either case, and paths that are relative, or lack a
    // drive or its root, have no place in the table. The control character's literal is split
    // because a hex escape takes in every hex digit after it, and the b of b.txt is one.
    const std::string bad[] = {
        "C:\\Work\\sub\\..\\a.txt",
        "C:\\Work\\..\\escape.txt",
        "C:\\Work\\sub\\..\\..\\escape.txt",
        "C:\\Work\\..",
        "C:\\Work\\a<b.txt",
        "C:\\Work\\a>b.txt",
        "C:\\Work\\a|b.txt",
        "C:\\Work\\a\"b.txt",
        "C:\\Work\\a:b.txt",
        "C:\\Work\\a*b.txt",
        "C:\\Work\\a?b.txt",
        "C:\\Work\\a\x01"
        "b.txt",
        "C:\\Work\\CON",
        "C:\\Work\\nul.txt",
        "C:\\Work\\com1",
        "C:\\Work\\LPT1.log",
        "Work\\a.txt",
        "C:Work\\a.txt",
        "\\Work\\a.txt",
        "",
    };
    const std::set<std::string> before = entriesOf(root);
    const std::set<std::string> beforeParent = entriesOf(dir.path());
    for (const std::string& p : bad) {
        SCOPED_TRACE(p);
        EXPECT_FALSE(machine.drives().resolve(machine.codePage().fromAnsi(p)).has_value());
        EXPECT_EQ(GetFileAttributesA(p.c_str()), INVALID_FILE_ATTRIBUTES);
        const HANDLE h = CreateFileA(p.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, 0);
        EXPECT_EQ(h, INVALID_HANDLE_VALUE);
        if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
        EXPECT_FALSE(CreateDirectoryA(p.c_str(), nullptr));
    }
    EXPECT_EQ(entriesOf(root), before);
    // Looks one level above the mount, where ..\escape.txt would have landed.
    EXPECT_EQ(entriesOf(dir.path()), beforeParent) << "something escaped the mount";
}

TEST_F(DriveTableTest, DotsAndTrailingDotsNameTheSameFile) {
    // A lone dot, a doubled separator and a dot or space at the end of a name drop out when Win32
    // normalises a path.
    const char* same[] = {"C:\\Work\\.\\a.txt", "C:\\Work\\a.txt.", "C:\\Work\\\\a.txt", "C:\\Work\\a.txt "};
    for (const char* p : same) {
        SCOPED_TRACE(p);
        const auto r = machine.drives().resolve(machine.codePage().fromAnsi(p));
        ASSERT_TRUE(r.has_value());
        EXPECT_EQ(r->host, root / "a.txt");
    }
}

TEST_F(DriveTableTest, TheLongestMountWins) {
    testing_support::TempDir inner;
    inner.write("a.txt", "mounted inside");
    // The outer mount has a sub/a.txt as well, so choosing the shorter match would still succeed,
    // only with the wrong host file.
    machine.drives().mount(u"C:\\Work\\Sub", inner.path());
    const auto r = machine.drives().resolve(u"c:\\work\\SUB\\A.TXT");
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->host, inner.path() / "a.txt");
    EXPECT_EQ(machine.drives().resolve(u"C:\\Work\\a.txt")->host, root / "a.txt");
}

TEST_F(DriveTableTest, AFileMountedAsARangeTellsItsRangeOnlyForItself) {
    machine.drives().mount(u"C:\\Part", root / "a.txt", win32::ByteRange{1, 3});
    const auto part = machine.drives().resolve(u"c:\\PART");
    ASSERT_TRUE(part.has_value());
    EXPECT_TRUE(part->exists);
    EXPECT_EQ(part->host, root / "a.txt");
    ASSERT_TRUE(part->range.has_value());
    EXPECT_EQ(part->range->begin, 1u);
    EXPECT_EQ(part->range->end, 3u);
    // The range belongs to the mount and not to the host file.
    EXPECT_FALSE(machine.drives().resolve(u"C:\\Work\\a.txt")->range.has_value()) << "the same file through a folder";
    // Mounted again as a whole file, it shows all of it.
    machine.drives().mount(u"C:\\Part", root / "a.txt");
    EXPECT_FALSE(machine.drives().resolve(u"C:\\Part")->range.has_value());
}

}  // namespace
}  // namespace win32test
