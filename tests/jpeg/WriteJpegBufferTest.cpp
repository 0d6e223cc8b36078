// WriteJpegBuffer: the caller's block, its capacity and the length written.
#include <vector>

#include "jpeg/mJPEGLibrary.h"
#include "platform/ijl/ijl.h"
#include "tests/jpeg/JpegTestSupport.h"

namespace jpegtest {
namespace {

// Checks the in-memory JPEG writer from two sides: with the real codec, by decoding what lands in
// the caller's block, and with a scripted fake, by reading back the record the codec was handed.
// The size argument is an in-out value throughout: it carries the block's capacity in and the
// written length out. When the writer raises an error, size must still hold its entry value.
constexpr std::uint8_t kGuard = 0xEE;

class WriteJpegBufferTest : public JpegTest {};

TEST_F(WriteJpegBufferTest, WritesAJpegIntoTheBlockAndReportsItsLength) {
    useRealCodec();
    dib::cDIBSection dib;
    ASSERT_EQ(dib.Create(320, 240), runtime::True);
    fillGradient(dib);
    constexpr std::int32_t kCapacity = 200000;
    // The 64 guard bytes past the stated capacity belong to the vector, so an overrun stays inside
    // memory the test owns and shows up in the loop below.
    std::vector<std::uint8_t> block(kCapacity + 64, kGuard);
    std::int32_t size = kCapacity;

    EXPECT_EQ(jpeg::WriteJpegBuffer(dib, block.data(), size, 90), runtime::True);
    ASSERT_GT(size, 0);
    ASSERT_LE(size, kCapacity);
    EXPECT_EQ(block[0], 0xFF);
    EXPECT_EQ(block[1], 0xD8);
    // The end-of-image marker has to fill the last two counted bytes. A size left at the capacity,
    // or off by one, would miss it.
    EXPECT_EQ(block[static_cast<std::size_t>(size) - 2], 0xFF);
    EXPECT_EQ(block[static_cast<std::size_t>(size) - 1], 0xD9);
    for (std::size_t i = kCapacity; i < block.size(); ++i)
        ASSERT_EQ(block[i], kGuard) << "beyond the capacity at " << i;

    const DecodedJpeg image = decodeJpeg(std::vector<std::uint8_t>(block.begin(), block.begin() + size));
    ASSERT_TRUE(image.ok);
    EXPECT_EQ(image.width, 320);
    EXPECT_EQ(image.height, 240);
    const Difference d = compareWithGradient(image);
    // JPEG is lossy, so the pixels are held to a small average and a small worst error instead of
    // equality.
    EXPECT_LT(d.mean, 1.5);
    EXPECT_LT(d.largest, 12);
    EXPECT_TRUE(outEntries().empty());
}

TEST_F(WriteJpegBufferTest, BlockTooSmallRaisesTheLibrarysCodeAndKeepsTheSize) {
    useRealCodec();
    dib::cDIBSection dib;
    ASSERT_EQ(dib.Create(320, 240), runtime::True);
    fillGradient(dib);
    std::vector<std::uint8_t> block(100, kGuard);
    std::int32_t size = 100;

    const runtime::RuntimeError e = raisedBy([&] { jpeg::WriteJpegBuffer(dib, block.data(), size, 90); });
    EXPECT_EQ(e.number(), 26001);
    EXPECT_EQ(e.source(), codecSource());
    EXPECT_EQ(e.description(), u"Failed to save to JPG " + decimal(kIjlBufferTooSmall));
    EXPECT_EQ(size, 100);
}

TEST_F(WriteJpegBufferTest, RecordCarriesTheBlockAndItsCapacity) {
    useFakeCodec();
    fake().script.writeBytes = 321;
    dib::cDIBSection dib;
    ASSERT_EQ(dib.Create(101, 5), runtime::True);
    std::vector<std::uint8_t> block(1000, 0);
    std::int32_t size = 1000;

    EXPECT_EQ(jpeg::WriteJpegBuffer(dib, block.data(), size, 55), runtime::True);
    EXPECT_EQ(size, 321);
    const fakecodec::Seen& seen = fake().seen;
    EXPECT_EQ(seen.writeMode, 9);
    EXPECT_EQ(seen.jpgBytes, block.data());
    // The codec is told the capacity, 1000, while size ends up as the 321 bytes the script
    // reports, so the two values cannot be confused.
    EXPECT_EQ(seen.jpgSizeBytes, 1000);
    EXPECT_FALSE(seen.jpgFileSet);
    EXPECT_EQ(seen.dibBytes, dib.DIBSectionBitsPtr());
    EXPECT_EQ(seen.dibWidth, 101);
    // A negative height tells the library that the rows are stored bottom-up; the JPEG's own
    // height stays positive.
    EXPECT_EQ(seen.dibHeight, -5);
    // 101 pixels of 3 bytes make 303, and a row is rounded up to a multiple of 4, 304, which
    // leaves 1 pad byte.
    EXPECT_EQ(seen.dibPadBytes, 1);
    EXPECT_EQ(seen.jpgWidth, 101);
    EXPECT_EQ(seen.jpgHeight, 5);
    EXPECT_EQ(seen.jquality, 55);
    EXPECT_EQ(seen.freeCalls, 1);
    EXPECT_EQ(seen.deadFrees, 0);
}

TEST_F(WriteJpegBufferTest, FailedWriteKeepsTheEntrySizeWhateverTheLibraryLeftInTheRecord) {
    useFakeCodec();
    fake().script.writeCode = -9;
    dib::cDIBSection dib;
    ASSERT_EQ(dib.Create(8, 8), runtime::True);
    std::vector<std::uint8_t> block(50, 0);
    std::int32_t size = 50;
    const runtime::RuntimeError e = raisedBy([&] { jpeg::WriteJpegBuffer(dib, block.data(), size, 90); });
    EXPECT_EQ(e.description(), u"Failed to save to JPG -9");
    EXPECT_EQ(size, 50);
    // A codec that was initialised has to be released exactly once, even when the write fails.
    EXPECT_EQ(fake().seen.freeCalls, 1);
    EXPECT_EQ(fake().seen.deadFrees, 0);
}

TEST_F(WriteJpegBufferTest, InitFailureRaisesTheInitErrorAndWritesNothing) {
    useFakeCodec();
    fake().script.initCode = -3;
    dib::cDIBSection dib;
    ASSERT_EQ(dib.Create(8, 8), runtime::True);
    std::vector<std::uint8_t> block(50, kGuard);
    std::int32_t size = 50;
    const runtime::RuntimeError e = raisedBy([&] { jpeg::WriteJpegBuffer(dib, block.data(), size, 90); });
    EXPECT_EQ(e.number(), 26001);
    EXPECT_EQ(e.description(), u"Failed to initialise the IJL library: -3");
    EXPECT_EQ(size, 50);
    EXPECT_EQ(fake().seen.writeCalls, 0);
    // After a failed init there is nothing to release, so a free call here would be an error too.
    EXPECT_EQ(fake().seen.freeCalls, 0);
    EXPECT_EQ(block, std::vector<std::uint8_t>(50, kGuard));
}

}  // namespace
}  // namespace jpegtest
