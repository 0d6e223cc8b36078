// Saving a picture never leaves a half-written file: the bitmap goes beside
// the earlier file and takes its place only when complete, so every failure
// keeps the earlier file exactly as it was, leaves no temporary, and raises an
// error that says which file and why.
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/runtime/FileSystem.h"
#include "platform/runtime/Picture.h"
#include "platform/win32/FaultInjection.h"
#include "platform/win32/gdi32.h"
#include "platform/win32/user32.h"
#include "tests/runtime/RuntimeTest.h"

namespace runtimetest {
namespace {

namespace fs = std::filesystem;

// Saves a bitmap over an earlier page while something stands in the way, then checks the error and
// the state of the folder. SafeSaveTest lays down the earlier page, save() turns a raised error
// into a value, and expectEarlierPageKeptAndNoTemporary() compares the folder with its state
// before. Failures come from injected write faults, from real file permissions, or from a folder
// in the page's place. NoPageFolder covers the cases where the page's own folder is not there.
constexpr int kWidth = 320;
constexpr int kHeight = 240;
// Holds without padding because 320 * 3 = 960 is a multiple of four: 54 + 230400 = 230454.
constexpr std::int64_t kBitmapBytes = 54 + kWidth * kHeight * 3;

std::string hostText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class SafeSaveTest : public RuntimeTest {
protected:
    // Default member initialisers run before this body, so earlier already has its text when it is
    // written.
    SafeSaveTest() {
        dir.write("Pages/B10000.jpg", earlier);
        struct stat st {};
        ::stat((dir / "Pages" / "B10000.jpg").c_str(), &st);
        earlierMtime = st.st_mtim.tv_sec;
    }

    // The pixels are left undrawn, since these tests look only at the size and signature of the
    // saved file.
    runtime::Picture picture() {
        const HDC screen = GetDC(0);
        const HBITMAP bm = CreateCompatibleBitmap(screen, kWidth, kHeight);
        ReleaseDC(0, screen);
        return std::make_shared<runtime::PictureObject>(bm, true);
    }

    // Saves over the earlier page; returns the error raised, if any.
    std::optional<runtime::RuntimeError> save() {
        // Only a RuntimeError becomes a return value; another exception leaves save() and fails
        // the test.
        try {
            runtime::SavePicture(picture(), u"C:\\Work\\Pages\\B10000.jpg");
        } catch (const runtime::RuntimeError& e) {
            return e;
        }
        return std::nullopt;
    }

    void expectEarlierPageKeptAndNoTemporary() {
        EXPECT_EQ(hostText(dir / "Pages" / "B10000.jpg"), earlier);
        struct stat st {};
        ::stat((dir / "Pages" / "B10000.jpg").c_str(), &st);
        EXPECT_EQ(st.st_mtim.tv_sec, earlierMtime);
        // Counts entries instead of looking for one name, so a temporary under a different name is
        // noticed too.
        std::size_t entries = 0;
        for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir / "Pages")) ++entries;
        EXPECT_EQ(entries, 1u) << "a temporary was left behind";
    }

    const std::string earlier = "an earlier, complete page";
    std::int64_t earlierMtime = 0;
};

TEST_F(SafeSaveTest, ACompleteSaveReplacesTheEarlierFileAndLeavesNothingElse) {
    EXPECT_FALSE(save());
    EXPECT_EQ(static_cast<std::int64_t>(fs::file_size(dir / "Pages" / "B10000.jpg")), kBitmapBytes);
    EXPECT_EQ(hostText(dir / "Pages" / "B10000.jpg").substr(0, 2), "BM");
    EXPECT_FALSE(fs::exists(dir / "Pages" / "B10000.jpg.~new"));
}

struct WriteFailure {
    const char* name;
    // How far into the bitmap the write gets before it fails, counted from 0.
    std::int64_t atByte;
    // The errno value that the failing write reports.
    int error;
    int number;          // the run-time error
    const char* reason;  // in its detail
};

class FailedSaves : public SafeSaveTest, public ::testing::WithParamInterface<WriteFailure> {};

TEST_P(FailedSaves, KeepTheEarlierFileAndSayWhichFileAndWhy) {
    const WriteFailure& c = GetParam();
    // Armed after the constructor has put the earlier page in place, so that only the save is
    // disturbed.
    machine.faults().write = {1, c.atByte, c.error};
    const auto error = save();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->number(), c.number);
    // The detail must hold the path as the program knows it, the host folder behind it, and the
    // system's reason.
    EXPECT_NE(error->detail().find("C:\\Work\\Pages\\B10000.jpg"), std::string::npos) << error->detail();
    EXPECT_NE(error->detail().find((dir / "Pages").string()), std::string::npos) << error->detail();
    EXPECT_NE(error->detail().find(c.reason), std::string::npos) << error->detail();
    expectEarlierPageKeptAndNoTemporary();
}

// The faults hit the start, the middle (byte 115227), the last byte (230453) and a place in
// between. A full disk has its own run-time number, while the size limit and the device error
// share the file access one. The names become part of the test names, where GoogleTest accepts
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, FailedSaves,
                         ::testing::Values(WriteFailure{"DiskFullAtTheFirstByte", 0, ENOSPC, runtime::err::kDiskFull,
                                                        "No space left on device"},
                                           WriteFailure{"DiskFullInTheMiddle", kBitmapBytes / 2, ENOSPC,
                                                        runtime::err::kDiskFull, "No space left on device"},
                                           WriteFailure{"SizeLimitAtTheLastByte", kBitmapBytes - 1, EFBIG,
                                                        runtime::err::kPathFileAccess, "File too large"},
                                           WriteFailure{"DeviceErrorInTheMiddle", 102400, EIO,
                                                        runtime::err::kPathFileAccess, "Input/output error"}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(SafeSaveTest, AReadOnlyEarlierPageStaysAsItWas) {
    // Renaming over a file needs write permission on its folder, not on the file, so the system
    // alone would let the page be replaced. The save has to notice the read-only mode itself.
    fs::permissions(dir / "Pages" / "B10000.jpg", fs::perms::owner_read);
    const auto error = save();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->number(), runtime::err::kPathFileAccess);
    EXPECT_NE(error->detail().find("read-only"), std::string::npos) << error->detail();
    fs::permissions(dir / "Pages" / "B10000.jpg", fs::perms::owner_read | fs::perms::owner_write);
    expectEarlierPageKeptAndNoTemporary();
}

TEST_F(SafeSaveTest, AReadOnlyFolderKeepsItsPage) {
    // Linux lets root write in a folder whose mode bits forbid it, so the bits alone would not
    // make the save fail in a run as root.
    machine.faults().permissionsBindRoot = true;
    // Read and execute stay, so the page can still be reached, but creating or renaming an entry
    // needs write permission.
    fs::permissions(dir / "Pages", fs::perms::owner_read | fs::perms::owner_exec);
    const auto error = save();
    // Restored before the first assertion, because a failing ASSERT returns at once and would
    // leave a folder whose entries cannot be removed.
    fs::permissions(dir / "Pages", fs::perms::owner_all);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->number(), runtime::err::kPathFileAccess);
    EXPECT_NE(error->detail().find("Permission denied"), std::string::npos) << error->detail();
    expectEarlierPageKeptAndNoTemporary();
}

TEST_F(SafeSaveTest, ALeftoverTemporaryIsReplacedNotAppendedTo) {
    dir.write("Pages/B10000.jpg.~new", "left by a killed run");
    EXPECT_FALSE(save());
    // Appending to the 20 leftover bytes would give 230474 instead.
    EXPECT_EQ(static_cast<std::int64_t>(fs::file_size(dir / "Pages" / "B10000.jpg")), kBitmapBytes);
    EXPECT_FALSE(fs::exists(dir / "Pages" / "B10000.jpg.~new"));
}

TEST_F(SafeSaveTest, AFolderInThePagesPlaceIsNamedInTheError) {
    fs::remove(dir / "Pages" / "B10000.jpg");
    fs::create_directory(dir / "Pages" / "B10000.jpg");
    const auto error = save();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->number(), runtime::err::kPathFileAccess);
    EXPECT_NE(error->detail().find("it is a folder"), std::string::npos) << error->detail();
    // The failed save must leave the folder standing, neither removed nor replaced by the page.
    EXPECT_TRUE(fs::is_directory(dir / "Pages" / "B10000.jpg"));
    EXPECT_FALSE(fs::exists(dir / "Pages" / "B10000.jpg.~new"));
}

}  // namespace
}  // namespace runtimetest

namespace runtimetest {
namespace {

struct NoFolder {
    const char* name;
    // A plain function pointer, which the capture-free lambdas below convert to. It gets the host
    // path where the page's folder would be and puts something else there, or nothing.
    void (*arrange)(const fs::path& pages);
    const char* reason;
};

// Builds on RuntimeTest, not SafeSaveTest, whose constructor would already have put a page in that
// folder.
class NoPageFolder : public RuntimeTest, public ::testing::WithParamInterface<NoFolder> {};

TEST_P(NoPageFolder, TheErrorNamesWhatStandsInItsPlace) {
    GetParam().arrange(dir / "Pages");
    const HDC screen = GetDC(0);
    const auto picture = std::make_shared<runtime::PictureObject>(CreateCompatibleBitmap(screen, 8, 8), true);
    ReleaseDC(0, screen);
    try {
        runtime::SavePicture(picture, u"C:\\Work\\Pages\\B10000.jpg");
        FAIL() << "saved without a folder";
    } catch (const runtime::RuntimeError& e) {
        EXPECT_EQ(e.number(), runtime::err::kPathNotFound);
        // Compared as a whole, unlike the searches above. The path named is the temporary's, with
        // its .~new ending, followed by the host folder in brackets and the reason.
        EXPECT_EQ(e.detail(),
                  "C:\\Work\\Pages\\B10000.jpg.~new (" + (dir / "Pages").string() + "): " + GetParam().reason);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, NoPageFolder,
                         ::testing::Values(NoFolder{"Missing", [](const fs::path&) {}, "the folder does not exist"},
                                           NoFolder{"AFile", [](const fs::path& p) { std::ofstream(p) << "x"; },
                                                    "it is a file, not a folder"},
                                           NoFolder{"ADanglingLink",
                                                    [](const fs::path& p) {
                                                        // Nothing creates the target, so the link exists
                                                        // while what it points to does not.
                                                        fs::create_symlink(p.parent_path() / "gone", p);
                                                    },
                                                    "it is a symbolic link that leads nowhere"}),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace runtimetest
