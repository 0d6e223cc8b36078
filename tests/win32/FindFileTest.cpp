// FindFirstFileA and FindNextFileA: wildcards, on-disk names and what a
// search reports.
#include <filesystem>
#include <set>
#include <string>

#include "platform/win32/kernel32.h"
#include "tests/win32/MachineTest.h"

namespace win32test {
namespace {

namespace fs = std::filesystem;

// Fills the machine's work folder with a fixed set of files and one subfolder, then searches it
// with patterns and plain names. The names helper runs a whole search from first entry to close
// and returns a set, so the tests don't depend on the order in which entries arrive. The error
// tests call FindFirstFileA directly, because they need the code it leaves behind.
class FindFileTest : public MachineTest {
protected:
    // Each file holds its own name as content, so its size equals the length of its name.
    FindFileTest() {
        for (const char* name : {"B10000.jpg", "B10001.JPG", "B10010.jpg", "a.txt", "abc.txt", "README"})
            dir.write(name, name);
        fs::create_directory(dir / "Folder.d");
    }

    // Every name a search returns; empty when FindFirstFileA fails.
    std::set<std::string> names(const char* pattern) {
        std::set<std::string> out;
        WIN32_FIND_DATAA d{};
        const HANDLE h = FindFirstFileA(pattern, &d);
        if (h == INVALID_HANDLE_VALUE) return out;
        // FindFirstFileA has already filled in the first entry, so it is stored before the next
        // one is asked for.
        do {
            out.insert(d.cFileName);
        } while (FindNextFileA(h, &d));
        // Read before FindClose, which could change the last error.
        EXPECT_EQ(GetLastError(), 18u) << "a search ends with ERROR_NO_MORE_FILES";
        FindClose(h);
        return out;
    }
};

TEST_F(FindFileTest, WildcardsMatchWithoutRegardToCase) {
    using Names = std::set<std::string>;
    struct Case {
        const char* pattern;
        Names want;
    };
    const Case cases[] = {
        {"C:\\Work\\*", {"B10000.jpg", "B10001.JPG", "B10010.jpg", "a.txt", "abc.txt", "README", "Folder.d"}},
        {"C:\\Work\\*.*", {"B10000.jpg", "B10001.JPG", "B10010.jpg", "a.txt", "abc.txt", "README", "Folder.d"}},
        {"C:\\Work\\*.jpg", {"B10000.jpg", "B10001.JPG", "B10010.jpg"}},
        {"C:\\Work\\b1000?.JPG", {"B10000.jpg", "B10001.JPG"}},
        {"C:\\Work\\B100??.jpg", {"B10000.jpg", "B10001.JPG", "B10010.jpg"}},
        {"C:\\Work\\?.txt", {"a.txt"}},
        {"C:\\Work\\A*.TXT", {"a.txt", "abc.txt"}},
        {"C:\\Work\\*c.txt", {"abc.txt"}},
        {"C:\\Work\\*1*", {"B10000.jpg", "B10001.JPG", "B10010.jpg"}},
        {"C:\\Work\\read*", {"README"}},
        {"C:\\Work\\folder.?", {"Folder.d"}},
        {"C:\\Work\\????", {}},
        {"C:\\Work\\x*", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(names(c.pattern), c.want);
    }
}

TEST_F(FindFileTest, NoMatchAndNoFolderGiveTheirErrors) {
    WIN32_FIND_DATAA d{};
    SetLastError(0);
    EXPECT_EQ(FindFirstFileA("C:\\Work\\x*", &d), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(FindFirstFileA("C:\\Work\\missing.txt", &d), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    // A missing last part gives the file error, while a missing folder before it gives the path
    // error, with or without a wildcard.
    EXPECT_EQ(FindFirstFileA("C:\\Work\\nowhere\\*.txt", &d), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
    EXPECT_EQ(FindFirstFileA("C:\\Work\\nowhere\\a.txt", &d), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
    EXPECT_EQ(FindFirstFileA("Q:\\*", &d), INVALID_HANDLE_VALUE);
}

TEST_F(FindFileTest, OneNameGivesItsEntryAsOnDisk) {
    WIN32_FIND_DATAA d{};
    const HANDLE h = FindFirstFileA("C:\\WORK\\b10001.jpg", &d);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_STREQ(d.cFileName, "B10001.JPG");
    // The content is the name B10001.JPG, ten characters long.
    EXPECT_EQ(d.nFileSizeLow, 10u);
    EXPECT_EQ(d.nFileSizeHigh, 0u);
    EXPECT_EQ(d.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY, 0u);
    // A name without wildcards yields a single entry, so the search ends here.
    EXPECT_FALSE(FindNextFileA(h, &d));
    FindClose(h);

    const HANDLE f = FindFirstFileA("C:\\Work\\FOLDER.D", &d);
    ASSERT_NE(f, INVALID_HANDLE_VALUE);
    EXPECT_STREQ(d.cFileName, "Folder.d");
    EXPECT_NE(d.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY, 0u);
    FindClose(f);
}

}  // namespace
}  // namespace win32test
