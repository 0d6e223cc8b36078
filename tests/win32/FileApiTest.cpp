// Opening, creating, moving and deleting files, and the Windows error codes
// each failure leaves.
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "platform/win32/kernel32.h"
#include "tests/win32/FileSupport.h"
#include "tests/win32/MachineTest.h"

namespace win32test {
namespace {

namespace fs = std::filesystem;

// Files are reached by their C:\Work names through the Win32 calls, while their state is set up
// and checked on the host through dir, so both what the program is told and what is on disk are
// compared. Most tests walk a table of cases and put the last error to a known value before the
// call, so that a code left by an earlier call does not pass for a new one. kAnyError marks rows
// whose code is not compared.
constexpr DWORD kAnyError = 0xFFFFFFFFu;

class FileApiTest : public MachineTest {
protected:
    // Share mode 0 asks for exclusive use, so the tests close a handle before they open the same
    // file again.
    HANDLE open(const char* path, DWORD access, DWORD disposition) {
        return CreateFileA(path, access, 0, nullptr, disposition, 0, 0);
    }
    // Makes a single read from the current position and cuts the buffer to the count read. Content
    // past 64 bytes would be dropped without notice, so this suits only the short texts used here.
    std::string readAll(HANDLE h) {
        std::string out(64, '\0');
        DWORD n = 0;
        ReadFile(h, out.data(), static_cast<DWORD>(out.size()), &n, nullptr);
        out.resize(n);
        return out;
    }
};

TEST_F(FileApiTest, CreateFileADispositions) {
    struct Case {
        const char* name;
        DWORD disposition;
        bool exists;
        bool opens;
        DWORD error;        // after the call; kAnyError where Windows leaves it open
        long sizeAfter;     // -1: no file
        const char* reads;  // what the handle reads right after opening
    };
    // A successful open can set the error too: CREATE_ALWAYS and OPEN_ALWAYS leave
    // ERROR_ALREADY_EXISTS when the file was there and ERROR_SUCCESS when they made it, which is
    // how a caller tells the two apart. They differ in what they keep: of the 3 bytes,
    // CREATE_ALWAYS leaves 0 and OPEN_ALWAYS all 3.
    const Case cases[] = {
        {"CREATE_NEW on a file", CREATE_NEW, true, false, ERROR_FILE_EXISTS, 3, nullptr},
        {"CREATE_NEW, no file", CREATE_NEW, false, true, kAnyError, 0, ""},
        {"CREATE_ALWAYS on a file", CREATE_ALWAYS, true, true, ERROR_ALREADY_EXISTS, 0, ""},
        {"CREATE_ALWAYS, no file", CREATE_ALWAYS, false, true, ERROR_SUCCESS, 0, ""},
        {"OPEN_EXISTING on a file", OPEN_EXISTING, true, true, kAnyError, 3, "abc"},
        {"OPEN_EXISTING, no file", OPEN_EXISTING, false, false, ERROR_FILE_NOT_FOUND, -1, nullptr},
        {"OPEN_ALWAYS on a file", OPEN_ALWAYS, true, true, ERROR_ALREADY_EXISTS, 3, "abc"},
        {"OPEN_ALWAYS, no file", OPEN_ALWAYS, false, true, ERROR_SUCCESS, 0, ""},
        {"TRUNCATE_EXISTING on a file", TRUNCATE_EXISTING, true, true, kAnyError, 0, ""},
        {"TRUNCATE_EXISTING, no file", TRUNCATE_EXISTING, false, false, ERROR_FILE_NOT_FOUND, -1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path host = dir / "f.txt";
        // Removes what the previous row left; a missing file is no error here.
        fs::remove(host);
        if (c.exists) dir.write("f.txt", "abc");
        // The starting value is not zero, so the rows that expect ERROR_SUCCESS pass only if the
        // call itself clears the code.
        SetLastError(12345);
        const HANDLE h = open("C:\\Work\\f.txt", GENERIC_READ | GENERIC_WRITE, c.disposition);
        EXPECT_EQ(h != INVALID_HANDLE_VALUE, c.opens);
        if (c.error != kAnyError) {
            EXPECT_EQ(GetLastError(), c.error);
        }
        if (h != INVALID_HANDLE_VALUE) {
            EXPECT_EQ(readAll(h), c.reads);
            CloseHandle(h);
        }
        if (c.sizeAfter < 0) {
            EXPECT_FALSE(fs::exists(host));
        } else {
            // Stops the test here, because file_size throws when the file is missing.
            ASSERT_TRUE(fs::exists(host));
            EXPECT_EQ(static_cast<long>(fs::file_size(host)), c.sizeAfter);
        }
    }
}

TEST_F(FileApiTest, CreateFileAErrorCodes) {
    dir.write("ro.txt", "locked");
    ::chmod((dir / "ro.txt").c_str(), 0444);  // read-only as the host sees it
    fs::create_directory(dir / "folder");
    struct Case {
        const char* name;
        const char* path;
        DWORD access;
        DWORD disposition;
        DWORD error;
    };
    // A missing last name gives ERROR_FILE_NOT_FOUND, while a missing folder on the way gives
    // ERROR_PATH_NOT_FOUND, even when the call would create the file. Folders are denied because
    // Windows opens them only with a backup flag, and open passes no flags.
    const Case cases[] = {
        {"missing folder, open", "C:\\Work\\nowhere\\x.txt", GENERIC_READ, OPEN_EXISTING, ERROR_PATH_NOT_FOUND},
        {"missing folder, create", "C:\\Work\\nowhere\\x.txt", GENERIC_WRITE, CREATE_ALWAYS, ERROR_PATH_NOT_FOUND},
        {"missing file", "C:\\Work\\missing.txt", GENERIC_READ, OPEN_EXISTING, ERROR_FILE_NOT_FOUND},
        {"read-only file for writing", "C:\\Work\\ro.txt", GENERIC_WRITE, OPEN_EXISTING, ERROR_ACCESS_DENIED},
        {"read-only file replaced", "C:\\Work\\ro.txt", GENERIC_WRITE, CREATE_ALWAYS, ERROR_ACCESS_DENIED},
        {"folder for reading", "C:\\Work\\folder", GENERIC_READ, OPEN_EXISTING, ERROR_ACCESS_DENIED},
        {"folder replaced", "C:\\Work\\Folder", GENERIC_WRITE, CREATE_ALWAYS, ERROR_ACCESS_DENIED},
        {"existing file, new", "C:\\Work\\ro.txt", GENERIC_READ, CREATE_NEW, ERROR_FILE_EXISTS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetLastError(0);
        EXPECT_EQ(open(c.path, c.access, c.disposition), INVALID_HANDLE_VALUE);
        EXPECT_EQ(GetLastError(), c.error);
    }
    // The refused CREATE_ALWAYS must not have emptied the file before it failed.
    EXPECT_EQ(readHost(dir / "ro.txt"), "locked");
    EXPECT_TRUE(fs::is_directory(dir / "folder"));

    // Reading a read-only file is fine.
    const HANDLE h = open("C:\\Work\\ro.txt", GENERIC_READ, OPEN_EXISTING);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_EQ(readAll(h), "locked");
    CloseHandle(h);
}

TEST_F(FileApiTest, ReadWriteSeekAndSize) {
    const HANDLE h = open("C:\\Work\\data.bin", GENERIC_READ | GENERIC_WRITE, CREATE_ALWAYS);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD n = 0;
    ASSERT_TRUE(WriteFile(h, "0123456789", 10, &n, nullptr));
    EXPECT_EQ(n, 10u);
    EXPECT_EQ(GetFileSize(h, nullptr), 10u);
    // Reading 3 bytes from offset 4 gives "456" and leaves the position at 7, so the seek from the
    // end below cannot pass by chance.
    EXPECT_EQ(SetFilePointer(h, 4, nullptr, FILE_BEGIN), 4u);
    char buf[4] = {};
    ASSERT_TRUE(ReadFile(h, buf, 3, &n, nullptr));
    EXPECT_EQ(std::string(buf, n), "456");
    // The file has 10 bytes, so 2 back from the end is offset 8, and asking for 4 bytes there
    // yields 2. A short read is still a success; only n tells how much arrived.
    EXPECT_EQ(SetFilePointer(h, -2, nullptr, FILE_END), 8u);
    ASSERT_TRUE(ReadFile(h, buf, 4, &n, nullptr));
    EXPECT_EQ(std::string(buf, n), "89") << "reads stop at the end";
    CloseHandle(h);

    // A handle opened for reading only does not write.
    const HANDLE r = open("C:\\Work\\data.bin", GENERIC_READ, OPEN_EXISTING);
    EXPECT_FALSE(WriteFile(r, "x", 1, &n, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    CloseHandle(r);
    EXPECT_EQ(readHost(dir / "data.bin"), "0123456789");
}

TEST_F(FileApiTest, AttributesRoundTrip) {
    const DWORD cases[] = {
        FILE_ATTRIBUTE_READONLY,
        FILE_ATTRIBUTE_NORMAL,
        FILE_ATTRIBUTE_ARCHIVE,
        FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE,
        FILE_ATTRIBUTE_HIDDEN,
        FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_READONLY,
        FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE,
    };
    // The host's permission bits can carry read-only but have no place for hidden, system or
    // archive, so the full comparison depends on extended attributes.
    const bool xattrs = userXattrsWork(dir.path());
    dir.write("f.txt", "x");
    // All rows use the same file, so each must also clear what the row before it set: going from
    // read-only to normal has to give the write permission back.
    for (DWORD set : cases) {
        SCOPED_TRACE(::testing::Message() << std::hex << set);
        ASSERT_TRUE(SetFileAttributesA("C:\\Work\\F.txt", set));
        const DWORD got = GetFileAttributesA("c:\\work\\f.TXT");
        // Read-only always survives, and it is the permission bits as well.
        EXPECT_EQ(got & FILE_ATTRIBUTE_READONLY, set & FILE_ATTRIBUTE_READONLY);
        struct stat st {};
        ::stat((dir / "f.txt").c_str(), &st);
        // Checks the owner's write bit on the host, so read-only is not just remembered but real
        // for other programs as well.
        EXPECT_EQ((st.st_mode & S_IWUSR) == 0, (set & FILE_ATTRIBUTE_READONLY) != 0);
        if (xattrs) {
            EXPECT_EQ(got, set);
        }
    }
    // The skip comes after the loop so that the read-only checks have run; a failure among them
    // still counts.
    if (!xattrs)
        GTEST_SKIP() << "the temporary folder's file system lacks user extended attributes: "
                        "only read-only was checked";
}

TEST_F(FileApiTest, NewFilesFoldersAndMissingPaths) {
    const HANDLE h = open("C:\\Work\\new.txt", GENERIC_WRITE, CREATE_NEW);
    CloseHandle(h);
    // Windows marks a newly created file with the archive bit, so the answer is not
    // FILE_ATTRIBUTE_NORMAL.
    EXPECT_EQ(GetFileAttributesA("C:\\Work\\new.txt"), FILE_ATTRIBUTE_ARCHIVE);
    fs::create_directory(dir / "folder");
    EXPECT_EQ(GetFileAttributesA("C:\\Work\\FOLDER") & FILE_ATTRIBUTE_DIRECTORY, FILE_ATTRIBUTE_DIRECTORY);
    SetLastError(0);
    EXPECT_EQ(GetFileAttributesA("C:\\Work\\missing.txt"), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(GetFileAttributesA("C:\\Work\\missing\\x.txt"), INVALID_FILE_ATTRIBUTES);
    // No reset is needed in between: the previous code was ERROR_FILE_NOT_FOUND, so a stale value
    // would fail here, and the reverse holds for the next check.
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
    EXPECT_FALSE(SetFileAttributesA("C:\\Work\\missing.txt", FILE_ATTRIBUTE_NORMAL));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST_F(FileApiTest, AReadOnlyFileCannotBeDeleted) {
    dir.write("keep.txt", "safe");
    ASSERT_TRUE(SetFileAttributesA("C:\\Work\\keep.txt", FILE_ATTRIBUTE_READONLY));
    SetLastError(0);
    // On a POSIX host, deleting depends on the folder's permissions and not the file's, so the
    // refusal has to come from a check of the file's own attribute.
    EXPECT_FALSE(DeleteFileA("C:\\Work\\keep.txt"));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_EQ(readHost(dir / "keep.txt"), "safe");

    ASSERT_TRUE(SetFileAttributesA("C:\\Work\\keep.txt", FILE_ATTRIBUTE_NORMAL));
    EXPECT_TRUE(DeleteFileA("C:\\Work\\KEEP.TXT"));
    EXPECT_FALSE(fs::exists(dir / "keep.txt"));

    EXPECT_FALSE(DeleteFileA("C:\\Work\\keep.txt"));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    fs::create_directory(dir / "folder");
    // DeleteFileA does not remove folders, not even empty ones; that is left to RemoveDirectoryA.
    EXPECT_FALSE(DeleteFileA("C:\\Work\\folder"));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
}

TEST_F(FileApiTest, MoveFileExA) {
    struct Case {
        const char* name;
        bool targetExists;
        bool targetReadOnly;
        DWORD flags;
        bool moves;
        DWORD error;
    };
    // The error is compared only in rows that refuse. Replacing needs the flag, and the flag does
    // not override a read-only target.
    const Case cases[] = {
        {"to a free name", false, false, 0, true, 0},
        {"onto a file", true, false, 0, false, ERROR_ALREADY_EXISTS},
        {"onto a file, replacing", true, false, MOVEFILE_REPLACE_EXISTING, true, 0},
        {"onto a read-only file, replacing", true, true, MOVEFILE_REPLACE_EXISTING, false, ERROR_ACCESS_DENIED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(dir / "from.txt");
        // Write permission is given back before removal, so a row that left to.txt read-only may
        // stand anywhere in the table.
        if (fs::exists(dir / "to.txt")) {
            fs::permissions(dir / "to.txt", fs::perms::owner_write, fs::perm_options::add);
            fs::remove(dir / "to.txt");
        }
        dir.write("from.txt", "moving");
        if (c.targetExists) dir.write("to.txt", "old");
        if (c.targetReadOnly) SetFileAttributesA("C:\\Work\\to.txt", FILE_ATTRIBUTE_READONLY);
        SetLastError(0);
        EXPECT_EQ(MoveFileExA("C:\\Work\\FROM.txt", "C:\\Work\\to.txt", c.flags) != FALSE, c.moves);
        if (c.moves) {
            EXPECT_FALSE(fs::exists(dir / "from.txt"));
            EXPECT_EQ(readHost(dir / "to.txt"), "moving");
        } else {
            EXPECT_EQ(GetLastError(), c.error);
            EXPECT_EQ(readHost(dir / "from.txt"), "moving");
            // Every row that refuses has a target, so its old content can be checked; a move that
            // removed the target and then failed would show here.
            EXPECT_EQ(readHost(dir / "to.txt"), "old");
        }
    }
    EXPECT_FALSE(MoveFileExA("C:\\Work\\nothing.txt", "C:\\Work\\x.txt", 0));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    // The source still exists from the last row, so the error can only concern the missing target
    // folder.
    EXPECT_FALSE(MoveFileExA("C:\\Work\\to.txt", "C:\\Work\\nowhere\\x.txt", 0));
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
}

TEST_F(FileApiTest, CreateDirectoryA) {
    dir.write("plain", "a file");
    EXPECT_TRUE(CreateDirectoryA("C:\\Work\\DCIM", nullptr));
    EXPECT_TRUE(fs::is_directory(dir / "DCIM"));
    // The parent is named in another case, and the new folder must go into the existing DCIM, not
    // into a second one called dcim.
    EXPECT_TRUE(CreateDirectoryA("C:\\Work\\dcim\\100MEDIA", nullptr));
    EXPECT_TRUE(fs::is_directory(dir / "DCIM" / "100MEDIA"));

    struct Case {
        const char* name;
        const char* path;
        DWORD error;
    };
    // Only the last level is ever created. A plain file in the middle of the path counts as a
    // missing folder, while one at the end counts as a name already taken.
    const Case cases[] = {
        {"existing folder", "C:\\Work\\DCIM", ERROR_ALREADY_EXISTS},
        {"existing folder, other case", "C:\\Work\\Dcim\\100media", ERROR_ALREADY_EXISTS},
        {"existing file", "C:\\Work\\plain", ERROR_ALREADY_EXISTS},
        {"under a plain file", "C:\\Work\\plain\\100MEDIA", ERROR_PATH_NOT_FOUND},
        {"under a missing folder", "C:\\Work\\none\\100MEDIA", ERROR_PATH_NOT_FOUND},
        {"under no mount", "C:\\Elsewhere", ERROR_PATH_NOT_FOUND},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetLastError(0);
        EXPECT_FALSE(CreateDirectoryA(c.path, nullptr));
        EXPECT_EQ(GetLastError(), c.error);
    }
    EXPECT_TRUE(fs::is_regular_file(dir / "plain"));
    // Confirms that the missing parent was not made along the way.
    EXPECT_FALSE(fs::exists(dir / "none"));
}

}  // namespace
}  // namespace win32test
