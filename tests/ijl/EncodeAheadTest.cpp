// Pixels the machine saw saved are compressed ahead, on a second core, for
// the file write that may follow. A file written from them is byte for byte
// the one written without; any other pixels or quality are compressed as
// they are, and the result worked out ahead is left unused.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/win32/Machine.h"
#include "platform/win32/files/DriveTable.h"
#include "platform/win32/kernel/WorkAhead.h"
#include "tests/ijl/FileFixture.h"
#include "tests/ijl/IjlTest.h"
#include "tests/ijl/MemoryCalls.h"
#include "tests/ijl/TestPictures.h"

namespace ijltest {
namespace {

namespace fs = std::filesystem;

struct AheadCase {
    const char* name;
    int savedQuality;   // of the file written before the pixels are saved
    int quality;        // of the file written after
    bool otherPixel;    // the file is written from pixels one byte off those saved
    bool saveBottomUp;  // the saved pixels' rows run upwards in memory
    bool handedOver;    // the caller hands the rows over instead of keeping them
    bool used;          // the result worked out ahead is taken
};

class EncodeAheadFiles : public FileFixture {
protected:
    std::vector<unsigned char> hostFile(const char* name) const { return hostBytes(folder_ / name); }
};

class EncodeAhead : public EncodeAheadFiles, public testing::WithParamInterface<AheadCase> {};

TEST_P(EncodeAhead, GivesTheFileWrittenWithout) {
    const AheadCase& c = GetParam();
    const Picture picture = colourPicture(320, 240);
    Dib first = toDib(greyPicture(320, 240), 0, true);
    ASSERT_EQ(writeFile("C:\\Work\\first.jpg", first, c.savedQuality), kIjlOk);

    // Saved as a bitmap file holds them: bottom-up rows padded to 4 bytes,
    // or top-down without padding.
    Dib saved = toDib(picture, c.saveBottomUp ? 0 : 4, c.saveBottomUp);
    if (c.handedOver) {
        // Rows handed over are the listener's to keep: the caller lets go of them.
        auto rows = std::make_shared<std::uint8_t[]>(saved.bytes.size());
        std::copy(saved.bytes.begin(), saved.bytes.end(), rows.get());
        scope_.machine().workAhead().pixelsSaved(
            win32::SavedPixels{rows.get(), saved.width, saved.height, saved.stride(), saved.bottomUp, rows});
    } else {
        scope_.machine().workAhead().pixelsSaved(
            win32::SavedPixels{saved.bytes.data(), saved.width, saved.height, saved.stride(), saved.bottomUp, nullptr});
        saved.bytes.assign(saved.bytes.size(), 0);  // what was saved is not kept by the caller
    }

    Picture written = picture;
    if (c.otherPixel) written.bgr.back() ^= 1;
    Dib dib = toDib(written, 2, false);
    ASSERT_EQ(writeFile("C:\\Work\\page.jpg", dib, c.quality), kIjlOk);

    Dib same = toDib(written, 0, true);
    const Encoded without = writeMemory(same, c.quality);
    ASSERT_EQ(without.status, kIjlOk);
    EXPECT_EQ(hostFile("page.jpg"), without.jpeg);
    EXPECT_EQ(scope_.machine().workAhead().used(), c.used ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, EncodeAhead,
                         testing::Values(AheadCase{"TheSamePixelsBottomUp", 90, 90, false, true, false, true},
                                         AheadCase{"TheSamePixelsTopDown", 90, 90, false, false, false, true},
                                         AheadCase{"TheSamePixelsHandedOverBottomUp", 90, 90, false, true, true, true},
                                         AheadCase{"TheSamePixelsHandedOverPadded", 90, 90, false, false, true, true},
                                         AheadCase{"OneByteOff", 90, 90, true, true, false, false},
                                         AheadCase{"OneByteOffHandedOver", 90, 90, true, true, true, false},
                                         AheadCase{"AnotherQuality", 90, 75, false, true, false, false}),
                         caseName<AheadCase>);

// Page after page: each compression ahead is set up while the page before
// is being written, for that page's size and quality; a page of another
// size or quality gets one of its own.
TEST_F(EncodeAheadFiles, PagesInARowEachGiveTheFileWrittenWithoutWhateverTheirSizeAndQuality) {
    Dib first = toDib(greyPicture(320, 240), 0, true);
    ASSERT_EQ(writeFile("C:\\Work\\first.jpg", first, 90), kIjlOk);
    struct Page {
        int width, height;
        unsigned char shift;  // makes each page's pixels its own
        int quality;
        bool used;  // false: worked out ahead at the quality of the file before
    };
    const Page pages[] = {{320, 240, 0, 90, true},  {320, 240, 17, 90, true}, {320, 240, 101, 75, false},
                          {320, 240, 33, 75, true}, {160, 96, 5, 75, true},   {160, 96, 9, 75, true}};
    unsigned used = 0;
    for (const Page& p : pages) {
        Picture picture = colourPicture(p.width, p.height);
        for (auto& b : picture.bgr) b = static_cast<unsigned char>(b + p.shift);
        Dib saved = toDib(picture, 0, true);
        scope_.machine().workAhead().pixelsSaved(
            win32::SavedPixels{saved.bytes.data(), saved.width, saved.height, saved.stride(), true, nullptr});
        ASSERT_EQ(writeFile("C:\\Work\\page.jpg", saved, p.quality), kIjlOk);
        const std::string page = std::to_string(p.width) + " x " + std::to_string(p.height) + ", " +
                                 std::to_string(p.shift) + ", quality " + std::to_string(p.quality);
        EXPECT_EQ(hostFile("page.jpg"), writeMemory(saved, p.quality).jpeg) << page;
        if (p.used) ++used;
        EXPECT_EQ(scope_.machine().workAhead().used(), used) << page;
    }
}

// The file is opened while the pixels are being compressed: one that
// cannot be made fails the write as it would without.
TEST_F(EncodeAheadFiles, AFileThatCannotBeMadeFailsTheWriteAndTheNextPageStillGainsFromIt) {
    Dib first = toDib(greyPicture(320, 240), 0, true);
    ASSERT_EQ(writeFile("C:\\Work\\first.jpg", first, 90), kIjlOk);
    Dib dib = toDib(colourPicture(320, 240), 0, true);
    const win32::SavedPixels saved{dib.bytes.data(), dib.width, dib.height, dib.stride(), true, nullptr};
    scope_.machine().workAhead().pixelsSaved(saved);
    EXPECT_EQ(writeFile("C:\\Work\\missing\\page.jpg", dib, 90), kIjlCannotOpenFile);
    EXPECT_FALSE(fs::exists(folder_ / "missing"));

    scope_.machine().workAhead().pixelsSaved(saved);
    ASSERT_EQ(writeFile("C:\\Work\\page.jpg", dib, 90), kIjlOk);
    const Encoded without = writeMemory(dib, 90);
    EXPECT_EQ(hostFile("page.jpg"), without.jpeg);
    EXPECT_EQ(scope_.machine().workAhead().used(), 1u);
}

TEST(EncodeAheadLife, NothingIsWorkedOutBeforeTheFirstFileWrite) {
    win32::MachineScope scope;
    const Picture picture = colourPicture(64, 48);
    Dib saved = toDib(picture, 0, true);
    scope.machine().workAhead().pixelsSaved(
        win32::SavedPixels{saved.bytes.data(), saved.width, saved.height, saved.stride(), true, nullptr});
    EXPECT_EQ(scope.machine().workAhead().listener().saved, nullptr);
}

}  // namespace
}  // namespace ijltest
