// WriteJpegFile with the real codec: what lands in the file, and which
// times and attributes it carries.
#include <string>
#include <vector>

#include "jpeg/mJPEGLibrary.h"
#include "platform/ijl/ijl.h"
#include "platform/runtime/FileSystem.h"
#include "platform/win32/kernel/CodePage.h"
#include "platform/win32/types/FileTypes.h"
#include "tests/jpeg/JpegTestSupport.h"

namespace jpegtest {
namespace {

// Writes gradients to a mapped C:\Out folder and inspects the result twice: as host bytes, decoded
// and compared with the gradient, and as a directory entry with its times and attributes. A
// successful write leaves only the target in the folder, carrying over the metadata of a file it
// replaced. A failed one leaves an earlier file as it was. Earlier files hold short non-JPEG
// bytes, so old content can never pass for a new picture.
const std::vector<std::uint8_t> kBitmapBytes = {'B', 'M', 1, 2, 3, 4, 5, 6, 7, 8, 9};
// Creation, access and write times lie days apart from one another, and the tests tell them from
// kNow, so a swapped or freshly stamped time fails the comparison.
constexpr std::int64_t kCreated = kEarlierWrite - 3 * kDay;
constexpr std::int64_t kAccessed = kEarlierWrite + kDay;

class WriteJpegFileTest : public JpegTest {
protected:
    void SetUp() override { useRealCodec(); }

    // Takes the name as the host folder spells it, not the Windows path. A failed ASSERT in here
    // leaves only this helper, so the calling test still runs its remaining checks.
    void expectJpegOfGradient(const std::string& hostName, int width, int height) {
        const std::vector<std::uint8_t> bytes = readHostFile(host(hostName));
        // Guards the indexing below: a missing or empty file should fail here instead of reading
        // past the vector.
        ASSERT_GE(bytes.size(), 4u);
        EXPECT_EQ(bytes[0], 0xFF);
        EXPECT_EQ(bytes[1], 0xD8);
        const DecodedJpeg image = decodeJpeg(bytes);
        ASSERT_TRUE(image.ok);
        EXPECT_EQ(image.width, width);
        EXPECT_EQ(image.height, height);
        EXPECT_EQ(image.components, 3);
        const Difference d = compareWithGradient(image);
        EXPECT_LT(d.mean, 1.5);
        EXPECT_LT(d.largest, 12);
    }
};

TEST_F(WriteJpegFileTest, NewFileIsA320x240JpegWithTheMachinesTimes) {
    dib::cDIBSection dib;
    ASSERT_EQ(dib.Create(320, 240), runtime::True);
    fillGradient(dib);

    EXPECT_EQ(jpeg::WriteJpegFile(dib, u"C:\\Out\\B10000.jpg", 90), runtime::True);
    expectJpegOfGradient("B10000.jpg", 320, 240);
    // The list must match exactly, so a leftover temporary file next to the target fails the test
    // as well.
    EXPECT_EQ(outEntries(), std::vector<std::string>{"B10000.jpg"});
    const auto found = find(u"C:\\Out\\B10000.jpg");
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->creation, kNow);
    EXPECT_EQ(found->lastAccess, kNow);
    EXPECT_EQ(found->lastWrite, kNow);
    EXPECT_EQ(found->attributes, FILE_ATTRIBUTE_ARCHIVE);
}

TEST_F(WriteJpegFileTest, EarlierFileIsReplacedAndItsTimesAndAttributesCarryOver) {
    // Hidden and system are flags a newly written file would not have, since the test above sees
    // archive alone; finding them afterwards shows they were copied from the replaced file.
    const DWORD attributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE;
    writeEarlierFile(u"C:\\Out\\B10001.jpg", kBitmapBytes, kCreated, kAccessed, kEarlierWrite, attributes);
    dib::cDIBSection dib;
    ASSERT_EQ(dib.Create(320, 240), runtime::True);
    fillGradient(dib);

    EXPECT_EQ(jpeg::WriteJpegFile(dib, u"C:\\Out\\B10001.jpg", 90), runtime::True);
    expectJpegOfGradient("B10001.jpg", 320, 240);
    EXPECT_EQ(outEntries(), std::vector<std::string>{"B10001.jpg"});
    const auto found = find(u"C:\\Out\\B10001.jpg");
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->creation, kCreated);
    EXPECT_EQ(found->lastAccess, kAccessed);
    EXPECT_EQ(found->lastWrite, kEarlierWrite);
    EXPECT_EQ(found->attributes, attributes);
}

TEST_F(WriteJpegFileTest, OtherLetterCaseFindsTheEarlierFileAndKeepsItsSpelling) {
    writeEarlierFile(u"C:\\Out\\B10002.jpg", kBitmapBytes, kCreated, kAccessed, kEarlierWrite, FILE_ATTRIBUTE_ARCHIVE);
    dib::cDIBSection dib;
    ASSERT_EQ(dib.Create(16, 16), runtime::True);
    fillGradient(dib);
    // Folder, name and extension all differ in case from the stored file, yet they must lead to
    // the same entry and not create a second one on a case-sensitive host.
    EXPECT_EQ(jpeg::WriteJpegFile(dib, u"C:\\OUT\\b10002.JPG", 90), runtime::True);
    EXPECT_EQ(outEntries(), std::vector<std::string>{"B10002.jpg"});
    expectJpegOfGradient("B10002.jpg", 16, 16);
    // The old write time shows that the file was recognised as an earlier one, and not merely
    // overwritten under its old name.
    EXPECT_EQ(find(u"C:\\Out\\B10002.jpg")->lastWrite, kEarlierWrite);
}

TEST_F(WriteJpegFileTest, RowsWithPadBytesEncodeWithoutShear) {
    struct Case {
        int width;
        int height;
    };
    // Pads of 1, 2, 3 and 0 bytes a row.
    const Case cases[] = {{101, 37}, {2, 50}, {33, 8}, {64, 3}};
    // If the encoder ignored the padding, each row would start a little further off than the one
    // before and the picture would slant. At width 101 a row holds 303 pixel bytes in 304, so row
    // 36 would be 36 bytes out, far beyond the gradient's tolerance.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        dib::cDIBSection dib;
        ASSERT_EQ(dib.Create(c.width, c.height), runtime::True);
        fillGradient(dib);
        // The host name and the Windows path two lines down have to spell the same file.
        const std::string name = "P" + std::to_string(c.width) + ".jpg";
        EXPECT_EQ(jpeg::WriteJpegFile(dib, u"C:\\Out\\P" + decimal(c.width) + u".jpg", 95), runtime::True);
        expectJpegOfGradient(name, c.width, c.height);
    }
}

TEST_F(WriteJpegFileTest, PathGoesToTheLibraryInTheAnsiCodePage) {
    dib::cDIBSection dib;
    ASSERT_EQ(dib.Create(24, 24), runtime::True);
    fillGradient(dib);
    EXPECT_EQ(jpeg::WriteJpegFile(dib, u"C:\\Out\\Страница 1.jpg", 90), runtime::True);
    // The Cyrillic name comes back intact only if the conversion to the code page and the lookup
    // on the other side agree; a lossy conversion would leave a different name here.
    EXPECT_EQ(outEntries(), std::vector<std::string>{"Страница 1.jpg"});
    expectJpegOfGradient("Страница 1.jpg", 24, 24);
}

TEST_F(WriteJpegFileTest, StalePendingFileIsClearedAndNothingButTheTargetRemains) {
    // The pending name is the target's name with .~new appended. A file already there, as an
    // interrupted save might leave it, must neither block the write nor lend its old times to the
    // result.
    writeEarlierFile(u"C:\\Out\\B10003.jpg.~new", kBitmapBytes, kCreated, kAccessed, kEarlierWrite,
                     FILE_ATTRIBUTE_ARCHIVE);
    dib::cDIBSection dib;
    ASSERT_EQ(dib.Create(40, 30), runtime::True);
    fillGradient(dib);
    EXPECT_EQ(jpeg::WriteJpegFile(dib, u"C:\\Out\\B10003.jpg", 90), runtime::True);
    EXPECT_EQ(outEntries(), std::vector<std::string>{"B10003.jpg"});
    expectJpegOfGradient("B10003.jpg", 40, 30);
    // No earlier file at the target itself: the new file keeps its own times.
    EXPECT_EQ(find(u"C:\\Out\\B10003.jpg")->creation, kNow);
}

TEST_F(WriteJpegFileTest, RefusedQualityRaisesTheSaveErrorAndKeepsTheEarlierFile) {
    const DWORD attributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE;
    writeEarlierFile(u"C:\\Out\\B10004.jpg", kBitmapBytes, kCreated, kAccessed, kEarlierWrite, attributes);
    dib::cDIBSection dib;
    ASSERT_EQ(dib.Create(32, 32), runtime::True);
    fillGradient(dib);

    // Quality 0 is refused by the real codec, which makes the save fail while an earlier file
    // exists. That file may therefore not be given up before the new picture has been encoded.
    const runtime::RuntimeError e = raisedBy([&] { jpeg::WriteJpegFile(dib, u"C:\\Out\\B10004.jpg", 0); });
    EXPECT_EQ(e.number(), 26001);
    EXPECT_EQ(e.source(), codecSource());
    EXPECT_EQ(e.description(), u"Failed to save to JPG " + decimal(kIjlInvalidQuality));
    EXPECT_EQ(readHostFile(host("B10004.jpg")), kBitmapBytes);
    // The pending file must be gone after a failure too.
    EXPECT_EQ(outEntries(), std::vector<std::string>{"B10004.jpg"});
    const auto found = find(u"C:\\Out\\B10004.jpg");
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->creation, kCreated);
    EXPECT_EQ(found->lastAccess, kAccessed);
    EXPECT_EQ(found->lastWrite, kEarlierWrite);
    EXPECT_EQ(found->attributes, attributes);
}

TEST_F(WriteJpegFileTest, EmptyBufferRaisesTheSaveError) {
    dib::cDIBSection dib;
    // The section was never created, so it has no pixels to encode.
    const runtime::RuntimeError e = raisedBy([&] { jpeg::WriteJpegFile(dib, u"C:\\Out\\B10005.jpg", 90); });
    EXPECT_EQ(e.number(), 26001);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // It requires a negative library code without fixing which one.
    EXPECT_EQ(e.description().rfind(u"Failed to save to JPG -", 0), 0u) << win32::utf16ToUtf8(e.description());
    EXPECT_TRUE(outEntries().empty());
}

// The earlier file cannot be deleted: the caller gets the runtime's own
// deletion error, as Kill raises it for that file, and the file stays.
TEST_F(WriteJpegFileTest, ReadOnlyEarlierFileRaisesTheDeletionErrorAndStays) {
    const DWORD attributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE;
    writeEarlierFile(u"C:\\Out\\B10006.jpg", kBitmapBytes, kCreated, kAccessed, kEarlierWrite, attributes);
    dib::cDIBSection dib;
    ASSERT_EQ(dib.Create(32, 32), runtime::True);
    fillGradient(dib);

    const runtime::RuntimeError e = raisedBy([&] { jpeg::WriteJpegFile(dib, u"C:\\Out\\B10006.jpg", 90); });
    // The file is examined before Kill is tried on it below, so these checks see only what
    // WriteJpegFile did.
    EXPECT_EQ(readHostFile(host("B10006.jpg")), kBitmapBytes);
    EXPECT_EQ(outEntries(), std::vector<std::string>{"B10006.jpg"});
    const auto found = find(u"C:\\Out\\B10006.jpg");
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->attributes, attributes);
    EXPECT_EQ(found->lastWrite, kEarlierWrite);
    EXPECT_EQ(found->creation, kCreated);

    const runtime::RuntimeError killed = raisedBy([] { runtime::Kill(u"C:\\Out\\B10006.jpg"); });
    // Without this, two errors numbered 0 would compare equal and the test would pass though
    // nothing was raised.
    EXPECT_NE(killed.number(), 0);
    EXPECT_EQ(e.number(), killed.number());
    EXPECT_EQ(e.source(), killed.source());
    EXPECT_EQ(e.description(), killed.description());
}

TEST_F(WriteJpegFileTest, FolderAtThePathRaisesTheDeletionErrorAndStays) {
    // A folder takes the target's name, so the deletion step meets something that Kill cannot
    // remove.
    ASSERT_TRUE(std::filesystem::create_directory(host("B10007.jpg")));
    dib::cDIBSection dib;
    ASSERT_EQ(dib.Create(8, 8), runtime::True);
    const runtime::RuntimeError e = raisedBy([&] { jpeg::WriteJpegFile(dib, u"C:\\Out\\B10007.jpg", 90); });
    const runtime::RuntimeError killed = raisedBy([] { runtime::Kill(u"C:\\Out\\B10007.jpg"); });
    EXPECT_EQ(e.number(), killed.number());
    EXPECT_EQ(e.description(), killed.description());
    EXPECT_TRUE(std::filesystem::is_directory(host("B10007.jpg")));
    EXPECT_EQ(outEntries(), std::vector<std::string>{"B10007.jpg"});
}

TEST_F(WriteJpegFileTest, MissingFolderOrUnmappedDriveRaisesTheSaveErrorAndLeavesNothing) {
    // One path fails at a folder that does not exist, the other at a drive with no mapping; both
    // must surface as the library's cannot-open code.
    const std::u16string paths[] = {u"C:\\Out\\Missing\\B10008.jpg", u"Q:\\B10008.jpg"};
    dib::cDIBSection dib;
    ASSERT_EQ(dib.Create(8, 8), runtime::True);
    for (const std::u16string& path : paths) {
        SCOPED_TRACE(win32::utf16ToUtf8(path));
        const runtime::RuntimeError e = raisedBy([&] { jpeg::WriteJpegFile(dib, path, 90); });
        EXPECT_EQ(e.number(), 26001);
        EXPECT_EQ(e.description(), u"Failed to save to JPG " + decimal(kIjlCannotOpenFile));
        // The listing includes folders, as the test above shows, so this also proves that Missing
        // was not created on the way.
        EXPECT_TRUE(outEntries().empty());
    }
}

}  // namespace
}  // namespace jpegtest
