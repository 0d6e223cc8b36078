// A run whose page cannot be written: the earlier page in its place survives,
// every page file is complete (a JPEG, or the one bitmap being converted),
// nothing temporary stays, and the error says which file and why.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "RunFixture.h"
#include "app/Form1.h"
#include "platform/win32/FaultInjection.h"
#include "platform/win32/Machine.h"

namespace app_tests {
namespace {

std::string bytesOf(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool isJpeg(const std::string& b) {
    return b.size() > 4 && b.compare(0, 2, "\xFF\xD8") == 0 && b.compare(b.size() - 2, 2, "\xFF\xD9") == 0;
}
bool isCompleteBitmap(const std::string& b) { return b.size() == 54 + 320 * 240 * 3 && b.compare(0, 2, "BM") == 0; }

struct PageFault {
    const char* name;
    int file;  // files opened for writing from the run's first yield: page k's bitmap
               // is 3k-2, its JPEG 3k-1, the reopen that carries the times over 3k
    std::int64_t atByte;
    int error;
    const char* message;  // the run-time error's line
    const char* detail;   // in the line after it
    bool bitmapLeft;      // the failing page is a complete bitmap afterwards
};

class FailedPage : public RunFixture, public ::testing::WithParamInterface<PageFault> {};

TEST_P(FailedPage, LeavesCompletePagesAndNamesTheFile) {
    const PageFault& c = GetParam();
    // An earlier, different book fills the folder first.
    const auto earlierBook = dir.write("earlier.txt", "Earlier book\n" + numberedLines(150));
    const RunResult earlier = run(config(earlierBook));
    ASSERT_EQ(earlier.status, 0);
    ASSERT_GE(earlier.pages.size(), 6u);
    const std::string earlierPage4 = bytesOf(earlier.pages[3]);

    const auto book = dir.write("book.txt", numberedLines(150));
    host::HeadlessOptions options;
    std::ostringstream errors;
    options.errors = &errors;
    bool armed = false;
    options.onYield = [&](win32::Machine& m, app::Form1&) {
        if (armed) return;
        armed = true;
        m.faults().write = {c.file, c.atByte, c.error};
    };
    const RunResult r = run(config(book), options);
    EXPECT_EQ(r.status, 1);
    ASSERT_FALSE(r.messages.empty());
    EXPECT_NE(r.messages.back().find(c.message), std::string::npos) << r.messages.back();
    const std::string said = errors.str();
    EXPECT_NE(said.find("B10003.jpg"), std::string::npos) << said;
    EXPECT_NE(said.find((dir / "out" / "DCIM" / "100MEDIA").string()), std::string::npos) << said;
    EXPECT_NE(said.find(c.detail), std::string::npos) << said;

    ASSERT_EQ(r.pages.size(), earlier.pages.size()) << "a page file went missing";
    for (std::size_t i = 0; i < r.pages.size(); ++i) {
        const std::string b = bytesOf(r.pages[i]);
        if (i == 3) {
            if (c.bitmapLeft) {
                EXPECT_TRUE(isCompleteBitmap(b)) << "page 4 is the bitmap being converted";
            } else {
                EXPECT_EQ(b, earlierPage4) << "page 4 of the earlier book is kept";
            }
        } else {
            EXPECT_TRUE(isJpeg(b)) << r.pages[i];
        }
    }
    for (const auto& e : fs::directory_iterator(dir / "out" / "DCIM" / "100MEDIA"))
        EXPECT_EQ(e.path().extension(), ".jpg") << "left behind: " << e.path();
}

INSTANTIATE_TEST_SUITE_P(Cases, FailedPage,
                         ::testing::Values(PageFault{"BitmapDiskFullAtItsFirstByte", 10, 0, ENOSPC,
                                                     "Run-time error '61'", "No space left on device", false},
                                           PageFault{"BitmapDiskFullInTheMiddle", 10, 115227, ENOSPC,
                                                     "Run-time error '61'", "No space left on device", false},
                                           PageFault{"BitmapSizeLimitAtItsLastByte", 10, 230453, EFBIG,
                                                     "Run-time error '75'", "File too large", false},
                                           PageFault{"JpegDiskFull", 11, 4096, ENOSPC, "Run-time error '26001'",
                                                     "the codec's -12", true}),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace app_tests
