// Memory writes: what the encoder produces, how it treats the caller's block,
// and that the data comes back through a memory read.
#include <algorithm>
#include <functional>
#include <string>

#include "tests/ijl/IjlTest.h"
#include "tests/ijl/JpegSamples.h"
#include "tests/ijl/MemoryCalls.h"

namespace ijltest {
namespace {

// Write and read orientation vary separately. If both directions ignored the orientation, the two
// faults would cancel when the flags agree; the mixed cases expose that.
struct RoundTripCase {
    int width;
    int height;
    int pad;
    bool writeBottomUp;
    bool readBottomUp;
};

// Builds names such as 320x240Pad0_WriteBottomUp_ReadTopDown. GoogleTest accepts only letters,
// digits and underscores here and needs each name to be unique, so every field that varies goes
// into the name.
std::string roundTripName(const testing::TestParamInfo<RoundTripCase>& info) {
    const RoundTripCase& c = info.param;
    return std::to_string(c.width) + "x" + std::to_string(c.height) + "Pad" + std::to_string(c.pad) +
           (c.writeBottomUp ? "_WriteBottomUp" : "_WriteTopDown") + (c.readBottomUp ? "_ReadBottomUp" : "_ReadTopDown");
}

class RoundTripTest : public IjlParamTest<RoundTripCase> {};

TEST_P(RoundTripTest, PicturesComeBackUpright) {
    const RoundTripCase& c = GetParam();
    const Picture original = colourPicture(c.width, c.height);
    Dib source = toDib(original, c.pad, c.writeBottomUp);

    Encoded encoded = writeMemory(source, 90);
    ASSERT_EQ(encoded.status, kIjlOk);
    ASSERT_FALSE(encoded.jpeg.empty());

    const Parameters parameters = readMemoryParameters(encoded.jpeg);
    ASSERT_EQ(parameters.status, kIjlOk);
    EXPECT_EQ(parameters.width, c.width);
    EXPECT_EQ(parameters.height, c.height);
    EXPECT_EQ(parameters.channels, 3);

    // Starts out filled with kPadFill, which is what lets padUntouched notice a decoder that
    // writes past the pixels of a row.
    Dib target = blankDib(c.width, c.height, c.pad, c.readBottomUp);
    ASSERT_EQ(readMemoryPicture(encoded.jpeg, target, kIjlColorYCbCr), kIjlOk);
    const Difference difference = compare(fromDib(target), original);
    EXPECT_LE(difference.mean, kMeanTolerance);
    EXPECT_LE(difference.max, kMaxTolerance);
    EXPECT_TRUE(padUntouched(target));
}

// Width 101 gives rows of 303 bytes, so one pad byte brings the stride to 304; a codec that took
// the stride as width × 3 would drift by one byte per row.
INSTANTIATE_TEST_SUITE_P(Layouts, RoundTripTest,
                         testing::Values(RoundTripCase{320, 240, 0, true, true},
                                         RoundTripCase{320, 240, 0, true, false},
                                         RoundTripCase{320, 240, 0, false, true},
                                         RoundTripCase{320, 240, 0, false, false},
                                         RoundTripCase{101, 50, 1, true, true}, RoundTripCase{101, 50, 1, false, true}),
                         roundTripName);

TEST(TestPictureTest, UpsideDownCopyExceedsTheTolerance) {
    // Keeps the round trip honest: an orientation fault could not hide in the tolerance.
    const Picture original = colourPicture(101, 50);
    Dib flipped = toDib(original, 1, true);
    // Only the flag changes, not the bytes: fromDib now takes memory row 0, which holds the bottom
    // row, as the top one.
    flipped.bottomUp = false;
    const Difference difference = compare(fromDib(flipped), original);
    // Asks for a mean above 16, four times the tolerance, so the margin stays clear even if the
    // pictures change a little.
    EXPECT_GT(difference.mean, 4 * kMeanTolerance);
    EXPECT_GT(difference.max, kMaxTolerance);
}

using WrittenStreamTest = IjlTest;

TEST_F(WrittenStreamTest, IsBaselineJfifWithQuarterChroma) {
    Dib source = toDib(colourPicture(320, 240), 0, true);
    const Encoded encoded = writeMemory(source, 90);
    ASSERT_EQ(encoded.status, kIjlOk);

    const std::vector<unsigned char> markers = headerMarkers(encoded.jpeg);
    // The checks below use front() and back(), which need a list that is not empty.
    ASSERT_FALSE(markers.empty());
    EXPECT_EQ(markers.front(), 0xD8);
    // headerMarkers stops at SOS, so the end-of-image marker has to be checked on the raw bytes
    // below.
    EXPECT_EQ(markers.back(), kSos);
    EXPECT_NE(std::find(markers.begin(), markers.end(), kSof0), markers.end());
    EXPECT_EQ(std::find(markers.begin(), markers.end(), kSof2), markers.end());
    EXPECT_TRUE(hasJfifApp0(encoded.jpeg));
    // The marker must be the very last two bytes, which also shows that the reported JPGSizeBytes
    // covers the stream with nothing after it.
    EXPECT_EQ(encoded.jpeg[encoded.jpeg.size() - 2], 0xFF);
    EXPECT_EQ(encoded.jpeg.back(), 0xD9);

    const std::optional<PlainHeader> header = readPlainHeader(encoded.jpeg);
    ASSERT_TRUE(header.has_value());
    EXPECT_EQ(header->width, 320);
    EXPECT_EQ(header->height, 240);
    EXPECT_EQ(header->components, 3);
    EXPECT_FALSE(header->progressive);
    EXPECT_TRUE(header->jfif);
    // Luma is sampled twice as densely both ways, so for 320 × 240 pixels each chroma plane holds
    // 160 × 120 samples, a quarter of the luma count.
    const std::vector<std::pair<int, int>> quarterChroma = {{2, 2}, {1, 1}, {1, 1}};
    EXPECT_EQ(header->sampling, quarterChroma);
}

TEST_F(WrittenStreamTest, LowerQualityGivesLessData) {
    Dib source = toDib(colourPicture(320, 240), 0, true);
    const Encoded fine = writeMemory(source, 90);
    const Encoded coarse = writeMemory(source, 50);
    // A failed write leaves jpeg empty, and an empty coarse result would satisfy the size
    // comparison, so both statuses are checked first.
    ASSERT_EQ(fine.status, kIjlOk);
    ASSERT_EQ(coarse.status, kIjlOk);
    EXPECT_GT(fine.jpeg.size(), coarse.jpeg.size());
}

// The caller's block is a capacity that is never exceeded.
class BlockCapacityTest : public IjlTest {
protected:
    // Bytes placed behind the capacity the module is told about; they belong to the vector, so an
    // overrun up to this length shows as a failed check instead of damaging the heap.
    static constexpr std::size_t kGuardBytes = 64;
    static constexpr unsigned char kGuard = 0x5A;

    struct Outcome {
        int status;
        std::int32_t sizeAfter;
        bool guardIntact;
        std::vector<unsigned char> data;
    };

    // Unlike writeMemory, this keeps the block whatever the status and watches the bytes behind
    // it. With capacity 200 the vector has 264 bytes, and bytes 200 to 263 must still be kGuard
    // afterwards. The guard also keeps the pointer non-null at capacity 0, so that case tests the
    // size and not a missing block.
    Outcome writeInto(std::size_t capacity) {
        std::vector<unsigned char> block(capacity + kGuardBytes, kGuard);
        Record record;
        record.describePixels(source_);
        record->JPGWidth = source_.width;
        record->JPGHeight = source_.height;
        record->JPGBytes = block.data();
        record->JPGSizeBytes = static_cast<std::int32_t>(capacity);
        record->jquality = 90;
        Outcome outcome;
        outcome.status = ijl().write(record.get(), kIjlWriteMemoryImage);
        outcome.sizeAfter = record->JPGSizeBytes;
        outcome.guardIntact = std::all_of(block.begin() + static_cast<std::ptrdiff_t>(capacity), block.end(),
                                          [](unsigned char b) { return b == kGuard; });
        // Copies the whole capacity, not sizeAfter bytes; the two agree when the fit is exact.
        outcome.data.assign(block.begin(), block.begin() + static_cast<std::ptrdiff_t>(capacity));
        return outcome;
    }

    // GoogleTest builds a new fixture for each test, so no test sees changes another made to this
    // block.
    Dib source_ = toDib(colourPicture(101, 50), 1, true);
};

TEST_F(BlockCapacityTest, ExactFitSucceeds) {
    // A first write into the roomy default block finds the exact length. This relies on the
    // encoder giving the same bytes for the same picture and quality, which the last check
    // confirms.
    const Encoded reference = writeMemory(source_, 90);
    ASSERT_EQ(reference.status, kIjlOk);
    const Outcome outcome = writeInto(reference.jpeg.size());
    EXPECT_EQ(outcome.status, kIjlOk);
    EXPECT_EQ(outcome.sizeAfter, static_cast<std::int32_t>(reference.jpeg.size()));
    EXPECT_TRUE(outcome.guardIntact);
    EXPECT_EQ(outcome.data, reference.jpeg);
}

TEST_F(BlockCapacityTest, TooSmallBlocksFailWithoutOverrun) {
    const Encoded reference = writeMemory(source_, 90);
    ASSERT_EQ(reference.status, kIjlOk);
    // One byte short fails only at the very end of the stream, while 200 and 1 run out early and 0
    // leaves no room at all.
    for (const std::size_t capacity : {reference.jpeg.size() - 1, std::size_t{200}, std::size_t{1}, std::size_t{0}}) {
        SCOPED_TRACE("capacity " + std::to_string(capacity));
        const Outcome outcome = writeInto(capacity);
        EXPECT_EQ(outcome.status, kIjlBufferTooSmall);
        // A failed write leaves the capacity in the field; it does not report the size that would
        // have been needed.
        EXPECT_EQ(outcome.sizeAfter, static_cast<std::int32_t>(capacity));
        EXPECT_TRUE(outcome.guardIntact);
    }
}

// Writes that must be refused before anything is encoded.
struct WriteRefusal {
    const char* name;
    std::function<void(JPEG_CORE_PROPERTIES&)> change;
    int expected;
};

class WriteRefusalTest : public IjlParamTest<WriteRefusal> {};

TEST_P(WriteRefusalTest, LeavesTheBlockAlone) {
    Dib source = toDib(colourPicture(101, 50), 1, true);
    // Zero-filled because a JPEG starts with 0xFF 0xD8, so even a write that stopped after the
    // first marker would leave a trace.
    std::vector<unsigned char> block(64 * 1024, 0);
    Record record;
    record.describePixels(source);
    record->JPGWidth = source.width;
    record->JPGHeight = source.height;
    record->JPGBytes = block.data();
    record->JPGSizeBytes = static_cast<std::int32_t>(block.size());
    record->jquality = 90;
    GetParam().change(*record.get());
    // Taken after the change, since NegativeCapacity alters this field itself and its -1 must
    // survive the call.
    const std::int32_t sizeBefore = record->JPGSizeBytes;

    EXPECT_EQ(ijl().write(record.get(), kIjlWriteMemoryImage), GetParam().expected);
    EXPECT_EQ(record->JPGSizeBytes, sizeBefore);
    EXPECT_TRUE(std::all_of(block.begin(), block.end(), [](unsigned char b) { return b == 0; }));
}

// JpgHeightSigned copies the DIB height into JPGHeight. The source is bottom-up, so its DIB height
// is negative, while JPGHeight must be the plain 50; the sign alone makes the mismatch.
INSTANTIATE_TEST_SUITE_P(
    Fields, WriteRefusalTest,
    testing::Values(
        WriteRefusal{"JpgWidthDiffers", [](JPEG_CORE_PROPERTIES& r) { r.JPGWidth += 1; }, kIjlSizeMismatch},
        WriteRefusal{"JpgHeightSigned", [](JPEG_CORE_PROPERTIES& r) { r.JPGHeight = r.DIBHeight; }, kIjlSizeMismatch},
        WriteRefusal{"QualityZero", [](JPEG_CORE_PROPERTIES& r) { r.jquality = 0; }, kIjlInvalidQuality},
        WriteRefusal{"QualityOver100", [](JPEG_CORE_PROPERTIES& r) { r.jquality = 101; }, kIjlInvalidQuality},
        WriteRefusal{"NoPixels", [](JPEG_CORE_PROPERTIES& r) { r.DIBBytes = nullptr; }, kIjlNullPointer},
        WriteRefusal{"NoBlock", [](JPEG_CORE_PROPERTIES& r) { r.JPGBytes = nullptr; }, kIjlNullPointer},
        WriteRefusal{"NegativeCapacity", [](JPEG_CORE_PROPERTIES& r) { r.JPGSizeBytes = -1; }, kIjlInvalidSize},
        WriteRefusal{"ZeroWidth",
                     [](JPEG_CORE_PROPERTIES& r) {
                         // Both widths go to zero together; with only one changed the record would
                         // also be a size mismatch, and the case would not single out the zero.
                         r.DIBWidth = 0;
                         r.JPGWidth = 0;
                     },
                     kIjlInvalidSize},
        WriteRefusal{"ZeroHeight",
                     [](JPEG_CORE_PROPERTIES& r) {
                         // Kept equal for the same reason as the widths in ZeroWidth.
                         r.DIBHeight = 0;
                         r.JPGHeight = 0;
                     },
                     kIjlInvalidSize},
        WriteRefusal{"NegativePad", [](JPEG_CORE_PROPERTIES& r) { r.DIBPadBytes = -1; }, kIjlInvalidSize},
        WriteRefusal{"NotBgr", [](JPEG_CORE_PROPERTIES& r) { r.DIBColor = kIjlColorYCbCr; }, kIjlUnsupported},
        WriteRefusal{"FourChannels", [](JPEG_CORE_PROPERTIES& r) { r.DIBChannels = 4; }, kIjlUnsupported}),
    caseName<WriteRefusal>);

}  // namespace
}  // namespace ijltest
