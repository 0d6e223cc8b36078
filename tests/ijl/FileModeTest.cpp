// File modes: files are reached through the emulated machine, whose drive
// table maps C:\Work onto a temporary host folder.
#include <sys/resource.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/win32/Machine.h"
#include "platform/win32/files/DriveTable.h"
#include "tests/ijl/FileFixture.h"
#include "tests/ijl/IjlTest.h"
#include "tests/ijl/MemoryCalls.h"

namespace ijltest {
namespace {

namespace fs = std::filesystem;

class FileModeTest : public FileFixture {
protected:
    bool folderEmpty() const { return fs::is_empty(folder_); }

    // Reads the header fields only. The status has to be checked first: after a failure the other
    // fields are just whatever the record holds.
    static Parameters readFileParameters(const char* path) {
        Parameters result;
        Record record;
        record->JPGFile = path;
        result.status = ijl().read(record.get(), kIjlReadFileParams);
        result.width = record->JPGWidth;
        result.height = record->JPGHeight;
        result.channels = record->JPGChannels;
        return result;
    }

    // Decodes into the caller's block, whose size, padding and row direction have to be set up
    // beforehand, as blankDib does.
    static int readFilePicture(const char* path, Dib& target) {
        Record record;
        record->JPGFile = path;
        record->JPGColor = kIjlColorYCbCr;
        record.describePixels(target);
        record->DIBChannels = 3;
        return ijl().read(record.get(), kIjlReadFileImage);
    }
};

TEST_F(FileModeTest, WrittenFileReadsBack) {
    // Large enough that the file spans several read chunks.
    const Picture original = colourPicture(1280, 960);
    Dib source = toDib(original, 0, true);
    ASSERT_EQ(writeFile("C:\\Work\\Page.jpg", source, 100), kIjlOk);

    const Encoded inMemory = writeMemory(source, 100, 16u << 20);
    ASSERT_EQ(inMemory.status, kIjlOk);
    // Keeps the premise above true: the test fails if the picture ever compresses to 131,072 bytes
    // or less.
    EXPECT_GT(inMemory.jpeg.size(), 2u * 64 * 1024);
    EXPECT_EQ(hostBytes(folder_ / "Page.jpg"), inMemory.jpeg);

    // Names resolve without regard to letter case, as on the machine.
    const Parameters parameters = readFileParameters("c:\\WORK\\page.JPG");
    ASSERT_EQ(parameters.status, kIjlOk);
    EXPECT_EQ(parameters.width, 1280);
    EXPECT_EQ(parameters.height, 960);
    EXPECT_EQ(parameters.channels, 3);

    Dib target = blankDib(1280, 960, 0, true);
    ASSERT_EQ(readFilePicture("C:\\Work\\Page.jpg", target), kIjlOk);
    // JPEG is lossy even at quality 100, so the pixels are compared within tolerances and not for
    // equality.
    const Difference difference = compare(fromDib(target), original);
    EXPECT_LE(difference.mean, kMeanTolerance);
    EXPECT_LE(difference.max, kMaxTolerance);
}

TEST_F(FileModeTest, WriteReplacesAnEarlierFile) {
    // The old file is far longer than the new one can be: 101 x 50 pixels are only 15,150 bytes
    // even uncompressed. A write that failed to truncate would leave a tail of x's and break the
    // comparison. The temporary stream closes at the end of the statement, so the old bytes are on
    // disk before the codec runs.
    std::ofstream(folder_ / "page.jpg") << std::string(200000, 'x');
    Dib source = toDib(colourPicture(101, 50), 1, true);
    ASSERT_EQ(writeFile("C:\\Work\\page.jpg", source, 90), kIjlOk);
    EXPECT_EQ(hostBytes(folder_ / "page.jpg"), writeMemory(source, 90).jpeg);
}

class UnwritablePathTest : public FileModeTest, public testing::WithParamInterface<const char*> {};

// The paths name a folder that does not exist, a drive the fixture does not mount, and a name with
// a character Windows forbids. A Linux host would accept that last name, so the refusal has to
// come from the emulated side.
TEST_P(UnwritablePathTest, FailsAndLeavesNoFile) {
    Dib source = toDib(colourPicture(101, 50), 1, true);
    EXPECT_EQ(writeFile(GetParam(), source, 90), kIjlCannotOpenFile);
    EXPECT_TRUE(folderEmpty());
}

INSTANTIATE_TEST_SUITE_P(Paths, UnwritablePathTest,
                         testing::Values("C:\\Work\\Missing\\page.jpg", "D:\\page.jpg", "C:\\Work\\bad|name.jpg"));

// Lowers the process's file size limit so that writes fail part way.
class FileSizeLimit {
public:
    // The signal is ignored before the limit drops, because SIGXFSZ ends the process by default;
    // once ignored, a write past the limit fails with an error instead. Only the soft limit is
    // lowered, so the destructor can raise it again without privileges.
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lowered = saved_;
        lowered.rlim_cur = bytes;
        active_ = setrlimit(RLIMIT_FSIZE, &lowered) == 0;
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previousHandler_);
    }
    // False when the system refused the lower limit; a test relying on it would then prove
    // nothing.
    bool active() const { return active_; }

private:
    rlimit saved_{};
    void (*previousHandler_)(int) = SIG_DFL;
    bool active_ = false;
};

TEST_F(FileModeTest, FailedWriteLeavesNoPartialFile) {
    Dib source = toDib(colourPicture(320, 240), 0, true);
    // Declared outside the block so that the checks run after the limit is lifted. The limit
    // covers the whole process, including any file the test runner writes.
    int status = kIjlOk;
    {
        // Creating the file still succeeds under this limit; only writing beyond 1024 bytes fails.
        // That is why a write error is expected and not an open error.
        const FileSizeLimit limit(1024);
        ASSERT_TRUE(limit.active());
        status = writeFile("C:\\Work\\page.jpg", source, 90);
    }
    EXPECT_EQ(status, kIjlFileWriteError);
    EXPECT_TRUE(folderEmpty());
}

TEST_F(FileModeTest, MissingFileCannotBeRead) {
    EXPECT_EQ(readFileParameters("C:\\Work\\absent.jpg").status, kIjlCannotOpenFile);
    Dib target = blankDib(16, 16, 0, true);
    EXPECT_EQ(readFilePicture("C:\\Work\\absent.jpg", target), kIjlCannotOpenFile);
}

TEST_F(FileModeTest, TruncatedFileFailsTheWholeRead) {
    Dib source = toDib(colourPicture(320, 240), 0, true);
    std::vector<unsigned char> jpeg = writeMemory(source, 90).jpeg;
    ASSERT_FALSE(jpeg.empty());
    std::ofstream(folder_ / "cut.jpg", std::ios::binary)
        .write(reinterpret_cast<const char*>(jpeg.data()), static_cast<std::streamsize>(jpeg.size() / 2));

    // The header lies in the first half, so reading parameters succeeds; only decoding the pixels
    // runs into the missing data.
    EXPECT_EQ(readFileParameters("C:\\Work\\cut.jpg").status, kIjlOk);
    Dib target = blankDib(320, 240, 0, true);
    EXPECT_EQ(readFilePicture("C:\\Work\\cut.jpg", target), kIjlCorruptData);
}

}  // namespace
}  // namespace ijltest
