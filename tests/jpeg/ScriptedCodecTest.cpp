// WriteJpegFile against the scripted codec: what the record carries into
// ijlWrite, how each failure code comes back, and what the files look like
// after every way out.
#include <cstring>
#include <string>
#include <vector>

#include "jpeg/mJPEGLibrary.h"
#include "platform/win32/types/FileTypes.h"
#include "tests/jpeg/JpegTestSupport.h"

namespace jpegtest {
namespace {

// The mixed values can't be confused with the scripted codec's output, which is one byte repeated.
const std::vector<std::uint8_t> kBitmapBytes = {'B', 'M', 0x36, 0, 0, 0, 0, 0, 0, 0, 0x36};
// The three times of the earlier file are all different, so a test notices when one is stored in
// place of another.
constexpr std::int64_t kCreated = kEarlierWrite - 5 * kDay;
constexpr std::int64_t kAccessed = kEarlierWrite + 2 * kDay;
constexpr DWORD kEarlierAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE;

class ScriptedCodecTest : public JpegTest {
protected:
    // Runs before each test. The tests that loop over cases also reset the codec's state
    // themselves.
    void SetUp() override { useFakeCodec(); }

    void writeEarlier(const std::u16string& path) {
        writeEarlierFile(path, kBitmapBytes, kCreated, kAccessed, kEarlierWrite, kEarlierAttributes);
    }

    // Checks the content on the host side and the times and attributes through the system's own
    // file search. An unchanged file needs both: rewriting the same bytes would still alter the
    // times.
    void expectEarlierUnchanged(const std::u16string& path, const std::string& hostName) {
        EXPECT_EQ(readHostFile(host(hostName)), kBitmapBytes);
        const auto found = find(path);
        ASSERT_TRUE(found.has_value());
        EXPECT_EQ(found->creation, kCreated);
        EXPECT_EQ(found->lastAccess, kAccessed);
        EXPECT_EQ(found->lastWrite, kEarlierWrite);
        EXPECT_EQ(found->attributes, kEarlierAttributes);
    }

    // Every record ijlInit accepted was freed exactly once, and it was the same record.
    void expectOneCleanRelease() {
        EXPECT_EQ(fake().seen.initCalls, 1);
        EXPECT_EQ(fake().seen.freeCalls, 1);
        // One init and one free could still be about different records, so the last checks compare
        // the addresses and look for frees of a record that wasn't live.
        EXPECT_EQ(fake().seen.deadFrees, 0);
        EXPECT_EQ(fake().seen.freedRecord, fake().seen.initRecord);
    }
};

TEST_F(ScriptedCodecTest, RecordDescribesTheBufferBottomUpWithItsPadBytes) {
    struct Case {
        int width;
        int height;
        int pad;
    };
    // The widths cover every possible pad. Rows take 960, 303, 6, 9 and 3 bytes, which need 0, 1,
    // 2, 3 and 1 more to reach a multiple of four.
    const Case cases[] = {{320, 240, 0}, {101, 7, 1}, {2, 3, 2}, {3, 1, 3}, {1, 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        // The reset clears the script along with what was seen, so it has to come before the
        // script is set.
        fake() = fakecodec::State{};
        fake().script.writeBytes = 10;
        dib::cDIBSection dib;
        ASSERT_EQ(dib.Create(c.width, c.height), runtime::True);

        EXPECT_EQ(jpeg::WriteJpegFile(dib, u"C:\\Out\\B10000.jpg", 77), runtime::True);
        const fakecodec::Seen& seen = fake().seen;
        EXPECT_EQ(seen.writeCalls, 1);
        // A literal number, so a changed mode constant in the writer fails here.
        EXPECT_EQ(seen.writeMode, 8);
        EXPECT_EQ(seen.dibBytes, dib.DIBSectionBitsPtr());
        EXPECT_EQ(seen.dibWidth, c.width);
        // Negated for the buffer, whose rows run bottom up, while the JPEG's own height a few
        // lines below stays positive.
        EXPECT_EQ(seen.dibHeight, -c.height);
        EXPECT_EQ(seen.dibPadBytes, c.pad);
        EXPECT_EQ(seen.jpgWidth, c.width);
        EXPECT_EQ(seen.jpgHeight, c.height);
        EXPECT_EQ(seen.jquality, 77);
        // Left as ijlInit set them: three BGR channels.
        EXPECT_EQ(seen.dibChannels, fakecodec::kInitChannels);
        EXPECT_EQ(seen.dibColor, fakecodec::kInitColorBgr);
        expectOneCleanRelease();
    }
}

TEST_F(ScriptedCodecTest, LibraryWritesAPendingFileBesideTheTargetNamedInTheAnsiCodePage) {
    // Makes the scripted codec write ten fill bytes, which are then looked for under the final
    // name.
    fake().script.writeBytes = 10;
    dib::cDIBSection dib;
    ASSERT_EQ(dib.Create(4, 4), runtime::True);
    EXPECT_EQ(jpeg::WriteJpegFile(dib, u"C:\\Out\\Страница.jpg", 90), runtime::True);
    // "Страница" in code page 1251.
    const char expected[] = "C:\\Out\\\xD1\xF2\xF0\xE0\xED\xE8\xF6\xE0.jpg.~new";
    // The codec gets the target's full path with .~new added, so the pending file is in the same
    // directory as the target. The listing below holds the final name alone, which shows that the
    // pending one was moved into place.
    EXPECT_STREQ(fake().seen.jpgFile, expected);
    EXPECT_EQ(outEntries(), std::vector<std::string>{"Страница.jpg"});
    EXPECT_EQ(readHostFile(host("Страница.jpg")), std::vector<std::uint8_t>(10, fakecodec::kFillByte));
}

TEST_F(ScriptedCodecTest, InitFailureRaisesTheInitErrorAndTouchesNothing) {
    // Any code other than success counts as a failure, 42 as much as the negative ones. The last
    // value is the smallest int, written as a subtraction because 2147483648 doesn't fit an int;
    // it also tests the decimal text in the message.
    const int codes[] = {-1, -12345, 42, -2147483647 - 1};
    for (int code : codes) {
        SCOPED_TRACE(code);
        // Written again in each round, so every code starts from a fresh earlier file.
        writeEarlier(u"C:\\Out\\B10000.jpg");
        fake() = fakecodec::State{};
        fake().script.initCode = code;
        dib::cDIBSection dib;
        ASSERT_EQ(dib.Create(8, 8), runtime::True);

        // The error number is the same for every code; the code itself appears only in the
        // description.
        const runtime::RuntimeError e = raisedBy([&] { jpeg::WriteJpegFile(dib, u"C:\\Out\\B10000.jpg", 90); });
        EXPECT_EQ(e.number(), 26001);
        EXPECT_EQ(e.source(), codecSource());
        EXPECT_EQ(e.description(), u"Failed to initialise the IJL library: " + decimal(code));
        EXPECT_EQ(fake().seen.initCalls, 1);
        EXPECT_EQ(fake().seen.writeCalls, 0);
        EXPECT_EQ(fake().seen.freeCalls, 0) << "a record ijlInit refused needs no release";
        expectEarlierUnchanged(u"C:\\Out\\B10000.jpg", "B10000.jpg");
        // No pending file may appear either, as the codec was never asked to write one.
        EXPECT_EQ(outEntries(), std::vector<std::string>{"B10000.jpg"});
    }
}

// A library that fails half-way leaves part of a file; neither that nor the
// loss of the earlier file may show.
TEST_F(ScriptedCodecTest, WriteFailureKeepsTheEarlierFileAndLeavesNoPendingFile) {
    // A positive code is included because the writer must not take only negative results as
    // failures.
    const int codes[] = {-12, -9, 5};
    for (int code : codes) {
        SCOPED_TRACE(code);
        writeEarlier(u"C:\\Out\\B10001.jpg");
        fake() = fakecodec::State{};
        fake().script.writeCode = code;
        // The codec fails with 100 bytes already on disk, so there is a pending file for the
        // writer to remove.
        fake().script.writeBytes = 100;
        dib::cDIBSection dib;
        ASSERT_EQ(dib.Create(8, 8), runtime::True);

        const runtime::RuntimeError e = raisedBy([&] { jpeg::WriteJpegFile(dib, u"C:\\Out\\B10001.jpg", 90); });
        EXPECT_EQ(e.number(), 26001);
        EXPECT_EQ(e.source(), codecSource());
        EXPECT_EQ(e.description(), u"Failed to save to JPG " + decimal(code));
        EXPECT_EQ(fake().seen.writeCalls, 1);
        // Unlike a refused init, a failed write comes after the record was accepted, so it must
        // still be freed once before the error leaves the call.
        expectOneCleanRelease();
        expectEarlierUnchanged(u"C:\\Out\\B10001.jpg", "B10001.jpg");
        EXPECT_EQ(outEntries(), std::vector<std::string>{"B10001.jpg"});
    }
}

// With no earlier file to keep, the directory must end up empty: neither the target nor the
// pending file may remain.
TEST_F(ScriptedCodecTest, WriteFailureWithoutAnEarlierFileLeavesNothing) {
    fake().script.writeCode = -12;
    fake().script.writeBytes = 100;
    dib::cDIBSection dib;
    ASSERT_EQ(dib.Create(8, 8), runtime::True);
    EXPECT_THROW(jpeg::WriteJpegFile(dib, u"C:\\Out\\B10002.jpg", 90), runtime::RuntimeError);
    EXPECT_TRUE(outEntries().empty());
    expectOneCleanRelease();
}

// The content is replaced but the file keeps its identity: the new bytes take over the earlier
// file's creation, access and write times and its attributes.
TEST_F(ScriptedCodecTest, SuccessReplacesTheEarlierFileAndReleasesTheRecordOnce) {
    writeEarlier(u"C:\\Out\\B10003.jpg");
    fake().script.writeBytes = 64;
    dib::cDIBSection dib;
    ASSERT_EQ(dib.Create(8, 8), runtime::True);
    EXPECT_EQ(jpeg::WriteJpegFile(dib, u"C:\\Out\\B10003.jpg", 90), runtime::True);
    expectOneCleanRelease();
    EXPECT_EQ(readHostFile(host("B10003.jpg")), std::vector<std::uint8_t>(64, fakecodec::kFillByte));
    EXPECT_EQ(outEntries(), std::vector<std::string>{"B10003.jpg"});
    const auto found = find(u"C:\\Out\\B10003.jpg");
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->creation, kCreated);
    EXPECT_EQ(found->lastAccess, kAccessed);
    // Even the last write time is the earlier one, although the content has just changed.
    EXPECT_EQ(found->lastWrite, kEarlierWrite);
    EXPECT_EQ(found->attributes, kEarlierAttributes);
}

// The new file cannot be reopened for writing (here: the library left it
// read-only): it keeps the times and attributes it was written with, and the
// call still succeeds.
TEST_F(ScriptedCodecTest, NewFileThatCannotBeReopenedKeepsItsOwnTimes) {
    writeEarlier(u"C:\\Out\\B10004.jpg");
    fake().script.writeBytes = 32;
    // The codec marks its own output read-only, which stops the later step that carries over the
    // earlier times and attributes.
    fake().script.leaveReadOnly = true;
    dib::cDIBSection dib;
    ASSERT_EQ(dib.Create(8, 8), runtime::True);
    EXPECT_EQ(jpeg::WriteJpegFile(dib, u"C:\\Out\\B10004.jpg", 90), runtime::True);
    expectOneCleanRelease();
    EXPECT_EQ(readHostFile(host("B10004.jpg")), std::vector<std::uint8_t>(32, fakecodec::kFillByte));
    const auto found = find(u"C:\\Out\\B10004.jpg");
    ASSERT_TRUE(found.has_value());
    // The times are those of the codec's write, not the earlier file's, which shows that the step
    // was passed over. The new content is in place all the same.
    EXPECT_EQ(found->creation, kNow);
    EXPECT_EQ(found->lastWrite, kNow);
    // The earlier hidden and archive flags are gone too; just the flag the codec set remains.
    EXPECT_EQ(found->attributes, FILE_ATTRIBUTE_READONLY);
}

// Here the codec succeeds and the failure comes afterwards, when the finished file can't take the
// place of a read-only one. The record must be freed and the pending file removed on this path as
// well.
TEST_F(ScriptedCodecTest, ReadOnlyEarlierFileReleasesTheRecordAndRemovesThePendingFile) {
    writeEarlierFile(u"C:\\Out\\B10005.jpg", kBitmapBytes, kCreated, kAccessed, kEarlierWrite, FILE_ATTRIBUTE_READONLY);
    fake().script.writeBytes = 50;
    dib::cDIBSection dib;
    ASSERT_EQ(dib.Create(8, 8), runtime::True);
    const runtime::RuntimeError e = raisedBy([&] { jpeg::WriteJpegFile(dib, u"C:\\Out\\B10005.jpg", 90); });
    // 26001 is the number for codec failures. This error comes from the file step, so it must
    // carry another one.
    EXPECT_NE(e.number(), 26001);
    expectOneCleanRelease();
    // The old bytes must still be there, and the listing below must show no pending file beside
    // them.
    EXPECT_EQ(readHostFile(host("B10005.jpg")), kBitmapBytes);
    EXPECT_EQ(outEntries(), std::vector<std::string>{"B10005.jpg"});
}

}  // namespace
}  // namespace jpegtest
