// Memory reads: the JPEG variants that must decode, and data or fields that
// must be refused with a code.
#include <algorithm>
#include <functional>
#include <string>

#include "tests/ijl/GuardedBlock.h"
#include "tests/ijl/IjlTest.h"
#include "tests/ijl/JpegSamples.h"
#include "tests/ijl/MemoryCalls.h"

namespace ijltest {
namespace {

// Walks the bytes three at a time and stops at the first pixel whose B differs from its G or R. A
// picture without pixels counts as grey.
bool allGrey(const Picture& picture) {
    for (std::size_t i = 0; i < picture.bgr.size(); i += 3) {
        if (picture.bgr[i] != picture.bgr[i + 1] || picture.bgr[i] != picture.bgr[i + 2]) {
            return false;
        }
    }
    return true;
}

struct FormatCase {
    const char* name;
    int width;
    int height;
    SampleOptions options;
    // Component count the parameter read must report; it also decides which JPGColor the test then
    // asks for.
    int channels;
    unsigned char telltaleMarker;  // shows the sample really is of its kind
};

class FormatTest : public IjlParamTest<FormatCase> {};

TEST_P(FormatTest, DecodesToTheOriginal) {
    const FormatCase& c = GetParam();
    const bool grey = c.options.colour == SampleColour::Grey;
    // A grey sample keeps only the green byte, so its original must already have B = G = R, or the
    // comparison after decoding would measure lost colour instead of codec error.
    const Picture original = grey ? greyPicture(c.width, c.height) : colourPicture(c.width, c.height);
    std::vector<unsigned char> jpeg = makeJpeg(original, c.options);
    ASSERT_FALSE(jpeg.empty());
    const std::vector<unsigned char> markers = headerMarkers(jpeg);
    // Without this check a case could pass on the wrong kind of stream, for example "Progressive"
    // on a baseline one.
    ASSERT_NE(std::find(markers.begin(), markers.end(), c.telltaleMarker), markers.end());

    const Parameters parameters = readMemoryParameters(jpeg);
    ASSERT_EQ(parameters.status, kIjlOk);
    EXPECT_EQ(parameters.width, c.width);
    EXPECT_EQ(parameters.height, c.height);
    EXPECT_EQ(parameters.channels, c.channels);

    // As the readers do: grey for one channel, YCbCr otherwise.
    const int jpgColor = parameters.channels == 1 ? kIjlColorGrey : kIjlColorYCbCr;
    // Pads rows to a multiple of four bytes: width 37 gives 111 bytes, 111 % 4 = 3, so one pad
    // byte and a stride of 112. The outer % 4 turns the 4 that width 320 would give (960 % 4 = 0)
    // into 0.
    Dib target = blankDib(c.width, c.height, (4 - c.width * 3 % 4) % 4, true);
    ASSERT_EQ(readMemoryPicture(jpeg, target, jpgColor), kIjlOk);
    const Picture decoded = fromDib(target);
    const Difference difference = compare(decoded, original);
    EXPECT_LE(difference.mean, kMeanTolerance);
    EXPECT_LE(difference.max, kMaxTolerance);
    EXPECT_TRUE(padUntouched(target));
    if (grey) {
        EXPECT_TRUE(allGrey(decoded));
    }
}

// Define-restart-interval marker, the telltale of the RestartMarkers case, whose frame marker is
// no different from that of the other baseline cases.
constexpr unsigned char kDri = 0xDD;

// Empty options mean colour with 2 × 2 luma sampling, thus MCUs of 16 × 16 pixels. OddSize at 37 ×
// 23 then needs 3 × 2 MCUs, with the last column and row only partly inside the picture, so the
// decoder has to crop them.
INSTANTIATE_TEST_SUITE_P(
    Variants, FormatTest,
    testing::Values(
        FormatCase{"Baseline420", 320, 240, {}, 3, kSof0},
        FormatCase{"Baseline444", 320, 240, {.lumaH = 1, .lumaV = 1}, 3, kSof0},
        FormatCase{"Baseline422", 320, 240, {.lumaH = 2, .lumaV = 1}, 3, kSof0},
        FormatCase{"Progressive", 320, 240, {.progressive = true}, 3, kSof2},
        FormatCase{"RestartMarkers", 320, 240, {.restartRows = 1}, 3, kDri},
        FormatCase{"OddSize", 37, 23, {}, 3, kSof0},
        FormatCase{"Grey", 101, 50, {.colour = SampleColour::Grey}, 1, kSof0},
        FormatCase{"GreyProgressiveOddSize", 33, 17, {.colour = SampleColour::Grey, .progressive = true}, 1, kSof2}),
    caseName<FormatCase>);

using ColourChoiceTest = IjlTest;

// JPGColor is the caller's request, not a description of the stream: a three-channel JPEG read as
// grey still fills a three-byte DIB, with the same value in each channel.
TEST_F(ColourChoiceTest, GreyRequestTurnsColourIntoEqualBytes) {
    std::vector<unsigned char> jpeg = makeJpeg(colourPicture(64, 48), {});
    Dib target = blankDib(64, 48, 0, true);
    ASSERT_EQ(readMemoryPicture(jpeg, target, kIjlColorGrey), kIjlOk);
    EXPECT_TRUE(allGrey(fromDib(target)));
}

TEST_F(ColourChoiceTest, ColourRequestOnGreyGivesEqualBytes) {
    const Picture original = greyPicture(64, 48);
    std::vector<unsigned char> jpeg = makeJpeg(original, {.colour = SampleColour::Grey});
    Dib target = blankDib(64, 48, 0, true);
    // The reverse mismatch: YCbCr is requested although the stream has one component, and the read
    // must still succeed and replicate the grey value.
    ASSERT_EQ(readMemoryPicture(jpeg, target, kIjlColorYCbCr), kIjlOk);
    const Picture decoded = fromDib(target);
    EXPECT_TRUE(allGrey(decoded));
    EXPECT_LE(compare(decoded, original).mean, kMeanTolerance);
}

// The parameter read accepts four components and reports them, so a caller can learn the channel
// count; only the picture read refuses.
TEST_F(ColourChoiceTest, FourChannelPictureIsUnsupported) {
    std::vector<unsigned char> jpeg = makeJpeg(colourPicture(64, 48), {.colour = SampleColour::Cmyk});
    ASSERT_FALSE(jpeg.empty());
    const Parameters parameters = readMemoryParameters(jpeg);
    ASSERT_EQ(parameters.status, kIjlOk);
    EXPECT_EQ(parameters.channels, 4);
    Dib target = blankDib(64, 48, 0, true);
    EXPECT_EQ(readMemoryPicture(jpeg, target, kIjlColorYCbCr), kIjlUnsupported);
}

// Damaged data, each placed right before an inaccessible page so that any
// read past the given length faults.
struct DamageCase {
    const char* name;
    std::function<std::vector<unsigned char>(const std::vector<unsigned char>&)> damage;
    // Separate codes for the two reads, because damage behind the header leaves the parameters
    // readable while the picture fails.
    int parameterStatus;
    int pictureStatus;
};

// Fixed seed, so each run tests the same bytes. The state wraps modulo 2^32, and the byte comes
// from bits 16 to 23 because the low bits of such a generator repeat quickly. The first byte works
// out as 0xDC, so the data does not begin with the 0xFF of a start-of-image marker.
std::vector<unsigned char> garbage(std::size_t size) {
    std::vector<unsigned char> bytes(size);
    unsigned state = 12345;
    for (unsigned char& b : bytes) {
        state = state * 1103515245u + 12345u;
        b = static_cast<unsigned char>(state >> 16);
    }
    return bytes;
}

class DamagedDataTest : public IjlParamTest<DamageCase> {};

TEST_P(DamagedDataTest, FailsWithACode) {
    const DamageCase& c = GetParam();
    const std::vector<unsigned char> intact = makeJpeg(colourPicture(320, 240), {});
    ASSERT_FALSE(intact.empty());
    const GuardedBlock block(c.damage(intact));

    EXPECT_EQ(readMemoryParameters(block.data(), block.size()).status, c.parameterStatus);
    // The target has the size of the intact picture, so a refusal comes from the data and not from
    // a size mismatch.
    Dib target = blankDib(320, 240, 0, true);
    EXPECT_EQ(readMemoryPicture(block.data(), block.size(), target, kIjlColorYCbCr), c.pictureStatus);
}

INSTANTIATE_TEST_SUITE_P(Cases, DamagedDataTest,
                         testing::Values(DamageCase{"CutInHalf",
                                                    [](const std::vector<unsigned char>& j) {
                                                        // The header lies within the first half, so the size
                                                        // can still be read; the scan data stops early and
                                                        // must be reported as corrupt, not as a partly
                                                        // filled picture with a success code.
                                                        return std::vector<unsigned char>(
                                                            j.begin(),
                                                            j.begin() + static_cast<std::ptrdiff_t>(j.size() / 2));
                                                    },
                                                    kIjlOk, kIjlCorruptData},
                                         DamageCase{"LastByteMissing",
                                                    [](const std::vector<unsigned char>& j) {
                                                        // Takes away the second byte of the end-of-image
                                                        // marker. The loss is outside the coded pixels, yet
                                                        // the picture read must still report it.
                                                        return std::vector<unsigned char>(j.begin(), j.end() - 1);
                                                    },
                                                    kIjlOk, kIjlCorruptData},
                                         DamageCase{"CutInHeader",
                                                    [](const std::vector<unsigned char>& j) {
                                                        // Thirty bytes stop before the frame header that
                                                        // holds width and height, so here even the parameter
                                                        // read has nothing to report.
                                                        return std::vector<unsigned char>(j.begin(), j.begin() + 30);
                                                    },
                                                    kIjlInvalidJpeg, kIjlInvalidJpeg},
                                         DamageCase{"StartOfImageOnly",
                                                    [](const std::vector<unsigned char>&) {
                                                        // A correct start-of-image marker alone must not be
                                                        // enough to pass for a JPEG.
                                                        return std::vector<unsigned char>{0xFF, 0xD8};
                                                    },
                                                    kIjlInvalidJpeg, kIjlInvalidJpeg},
                                         DamageCase{"Garbage",
                                                    [](const std::vector<unsigned char>&) { return garbage(5000); },
                                                    kIjlInvalidJpeg, kIjlInvalidJpeg}),
                         caseName<DamageCase>);

// Reads that must be refused; the target block keeps its bytes.
struct ReadRefusal {
    const char* name;
    // Spoils the record just before the call; each case touches one field, so the expected code
    // can be traced to it.
    std::function<void(JPEG_CORE_PROPERTIES&)> change;
    int expected;
};

class ReadRefusalTest : public IjlParamTest<ReadRefusal> {};

TEST_P(ReadRefusalTest, LeavesThePixelsAlone) {
    std::vector<unsigned char> jpeg = makeJpeg(colourPicture(101, 50), {});
    ASSERT_FALSE(jpeg.empty());
    Dib target = blankDib(101, 50, 1, true);
    Record record;
    record->JPGBytes = jpeg.data();
    record->JPGSizeBytes = static_cast<std::int32_t>(jpeg.size());
    record->JPGColor = kIjlColorYCbCr;
    record.describePixels(target);
    record->DIBChannels = 3;
    // Must stay after all the assignments above, since a later one could overwrite the spoiled
    // field and make the record valid again.
    GetParam().change(*record.get());

    EXPECT_EQ(ijl().read(record.get(), kIjlReadMemoryImage), GetParam().expected);
    // blankDib filled pixels and pad alike with kPadFill, so a single decoded row would show. The
    // check looks at the test's own block, so it also holds for NoPixels, where the record no
    // longer points there.
    EXPECT_TRUE(std::all_of(target.bytes.begin(), target.bytes.end(), [](unsigned char b) { return b == kPadFill; }));
}

// An empty input is an invalid size here, whereas a write with zero capacity is reported as a
// block that is too small.
INSTANTIATE_TEST_SUITE_P(
    Fields, ReadRefusalTest,
    testing::Values(ReadRefusal{"WidthDiffers", [](JPEG_CORE_PROPERTIES& r) { r.DIBWidth -= 1; }, kIjlSizeMismatch},
                    ReadRefusal{"HeightDiffers", [](JPEG_CORE_PROPERTIES& r) { r.DIBHeight += 1; }, kIjlSizeMismatch},
                    ReadRefusal{"UnknownJpgColor", [](JPEG_CORE_PROPERTIES& r) { r.JPGColor = 1; }, kIjlUnsupported},
                    ReadRefusal{"FourChannels", [](JPEG_CORE_PROPERTIES& r) { r.DIBChannels = 4; }, kIjlUnsupported},
                    ReadRefusal{"NoPixels", [](JPEG_CORE_PROPERTIES& r) { r.DIBBytes = nullptr; }, kIjlNullPointer},
                    ReadRefusal{"NoData", [](JPEG_CORE_PROPERTIES& r) { r.JPGBytes = nullptr; }, kIjlNullPointer},
                    ReadRefusal{"EmptyData", [](JPEG_CORE_PROPERTIES& r) { r.JPGSizeBytes = 0; }, kIjlInvalidSize}),
    caseName<ReadRefusal>);

}  // namespace
}  // namespace ijltest
