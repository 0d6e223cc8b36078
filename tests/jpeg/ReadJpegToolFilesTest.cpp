// The readers on JPEG files that other encoders made: cjpeg and ImageMagick,
// in every coding form and at odd sizes. Each file is decoded through both
// readers and compared with what djpeg makes of it.
//
// Tolerance: djpeg and the codec both decode with libjpeg's accurate integer
// IDCT and its smooth chroma upsampling, so they should agree exactly; the
// tolerance of 1 level admits a decoder build that rounds one step of the
// IDCT differently. Measured on libjpeg-turbo 2.1.5: the largest difference
// over every case here is 0.
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "jpeg/mJPEGLibrary.h"
#include "tests/ijl/GuardedBlock.h"
#include "tests/jpeg/ReaderTestSupport.h"

namespace jpegtest {
namespace {

namespace fs = std::filesystem;

// Upper limit on the difference between two samples at the same place, in levels of 0 to 255, as
// largestDifference reports it.
constexpr int kIdctTolerance = 1;
constexpr char kImageMagick[] = "/usr/bin/convert";

enum class Tool { Cjpeg, ImageMagick };
enum class Form {
    Baseline420,
    Baseline422,
    Baseline444,
    Progressive420,
    Progressive444,
    Grey,
    GreyProgressive,
    Restarts
};

struct Size {
    int width;
    int height;
};

const char* toolName(Tool t) { return t == Tool::Cjpeg ? "cjpeg" : "ImageMagick"; }

// The switch has no default label, so a compiler can warn when a new Form has no name here. The
// final return is reached just by a value outside the enumerators.
const char* formName(Form f) {
    switch (f) {
    case Form::Baseline420:
        return "Baseline420";
    case Form::Baseline422:
        return "Baseline422";
    case Form::Baseline444:
        return "Baseline444";
    case Form::Progressive420:
        return "Progressive420";
    case Form::Progressive444:
        return "Progressive444";
    case Form::Grey:
        return "Grey";
    case Form::GreyProgressive:
        return "GreyProgressive";
    case Form::Restarts:
        return "Restarts";
    }
    return "?";
}

bool isGrey(Form f) { return f == Form::Grey || f == Form::GreyProgressive; }
bool isProgressive(Form f) {
    return f == Form::Progressive420 || f == Form::Progressive444 || f == Form::GreyProgressive;
}

// Luma sampling factors; chroma is always 1 × 1.
std::pair<int, int> lumaSampling(Form f) {
    // The pair is horizontal, then vertical. The default branch covers Baseline420, Progressive420
    // and Restarts, so a new Form counts as 2 x 2 until it gets a case here. The same numbers go
    // into the encoder's command line and into the check of the finished file.
    switch (f) {
    case Form::Baseline422:
        return {2, 1};
    case Form::Baseline444:
    case Form::Progressive444:
        return {1, 1};
    case Form::Grey:
    case Form::GreyProgressive:
        return {1, 1};
    default:
        return {2, 2};
    }
}

std::string samplingArgument(Form f) {
    const auto [h, v] = lumaSampling(f);
    return std::to_string(h) + "x" + std::to_string(v);
}

// The commands that turn source.ppm into picture.jpg.
std::vector<std::string> commandsFor(Tool tool, Form form, const fs::path& source, const fs::path& target) {
    // Builds one cjpeg call. A grey picture has a single component, so it gets -grayscale in place
    // of a sampling argument.
    if (tool == Tool::Cjpeg) {
        std::string c = "cjpeg -quality 90";
        if (isGrey(form)) {
            c += " -grayscale";
        } else {
            c += " -sample " + samplingArgument(form);
        }
        if (isProgressive(form)) c += " -progressive";
        if (form == Form::Restarts) c += " -restart 1";  // every MCU row
        return {c + " -outfile " + quoted(target) + " " + quoted(source)};
    }
    std::string c = std::string(kImageMagick) + " " + quoted(source) + " -quality 90";
    if (isGrey(form)) {
        c += " -colorspace Gray";
    } else {
        c += " -sampling-factor " + samplingArgument(form);
    }
    if (isProgressive(form)) c += " -interlace JPEG";
    if (form != Form::Restarts) return {c + " " + quoted(target)};
    // ImageMagick 6 writes no restart markers of its own; jpegtran adds them
    // to its file without decoding it again.
    const fs::path plain = target.parent_path() / "plain.jpg";
    // The commands must run in this order, since jpegtran reads the plain.jpg that the first one
    // writes. The B in 3B counts the interval in MCUs instead of MCU rows.
    return {c + " " + quoted(plain), "jpegtran -restart 3B -outfile " + quoted(target) + " " + quoted(plain)};
}

// What a JPEG file's markers say about its coding.
struct Coding {
    unsigned char frameMarker = 0;  // 0xC0 baseline, 0xC2 progressive
    int components = 0;
    int lumaH = 0;
    int lumaV = 0;
    bool restartInterval = false;
    int restartMarkers = 0;
};

// Walks the header segments up to the start of scan, taking the coding facts from the frame
// header, then counts restart markers in the rest of the data. It relies on a well-formed file,
// which the test has from an encoder that exited with status 0.
Coding codingOf(const std::vector<std::uint8_t>& jpeg) {
    Coding coding;
    // Skips the two bytes of the start-of-image marker, which has no length field.
    std::size_t i = 2;
    while (i + 4 <= jpeg.size() && jpeg[i] == 0xFF) {
        const unsigned char marker = jpeg[i + 1];
        // The length is big-endian and counts its own two bytes but not the marker's two, hence
        // the step of 2 + length at the end of the loop.
        const std::size_t length = static_cast<std::size_t>(jpeg[i + 2] << 8 | jpeg[i + 3]);
        if (marker == 0xC0 || marker == 0xC1 || marker == 0xC2) {
            coding.frameMarker = marker;
            // Within a frame header, the marker, length, precision, height and width take nine
            // bytes, so the component count is at offset 9. The first component's id follows at 10
            // and its sampling byte at 11, horizontal factor in the high four bits: 0x21 gives 2 x
            // 1.
            coding.components = jpeg[i + 9];
            coding.lumaH = jpeg[i + 11] >> 4;
            coding.lumaV = jpeg[i + 11] & 0x0F;
        }
        if (marker == 0xDD) coding.restartInterval = true;
        // Compressed data follows the scan header without a length of its own, so the walk by
        // segments has to end here.
        if (marker == 0xDA) break;
        i += 2 + length;
    }
    // In compressed data a literal 0xFF is followed by a stuffed zero byte, so 0xFF with 0xD0 to
    // 0xD7 there can only be a restart marker. The search runs to the end of the file and so
    // covers every scan of a progressive picture.
    for (; i + 1 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && jpeg[i + 1] >= 0xD0 && jpeg[i + 1] <= 0xD7) ++coding.restartMarkers;
    return coding;
}

// The shell's command -v exits with a non-zero status when the name can't be found on the path.
bool toolPresent(const char* name) { return runCommand(std::string("command -v ") + name); }

using Case = std::tuple<Tool, Form, Size>;

class ToolFileTest : public ReaderTest, public testing::WithParamInterface<Case> {};

TEST_P(ToolFileTest, BothReadersDecodeWhatDjpegDecodes) {
    // Named copies rather than a structured binding: the lambda below uses them.
    const Tool tool = std::get<0>(GetParam());
    const Form form = std::get<1>(GetParam());
    const Size size = std::get<2>(GetParam());
    // A missing ImageMagick skips its cases, while a missing libjpeg tool fails the test: without
    // djpeg there is no reference to compare with.
    if (tool == Tool::ImageMagick && !fs::exists(kImageMagick))
        GTEST_SKIP() << "ImageMagick is not installed (" << kImageMagick << ", package imagemagick)";
    for (const char* needed : {"cjpeg", "djpeg", "jpegtran"})
        ASSERT_TRUE(toolPresent(needed)) << needed << " is missing: install libjpeg-turbo-progs (scripts/setup.sh)";
    // Must come before the first read, so that the reader finds the counting module and the counts
    // start from zero.
    useCountingCodec();

    const fs::path source = host("source.ppm");
    const fs::path picture = host("picture.jpg");
    const fs::path reference = host("reference.pnm");
    // The source has three channels even for the grey forms. The encoder makes the grey, and djpeg
    // decodes that same file, so the encoder's choice of grey weights can't affect the comparison.
    writePnm(source, testPixmap(size.width, size.height, 3));
    for (const std::string& command : commandsFor(tool, form, source, picture))
        ASSERT_TRUE(runCommand(command)) << command;
    ASSERT_TRUE(runCommand("djpeg -pnm -outfile " + quoted(reference) + " " + quoted(picture)));
    const Pixmap expected = readPnm(reference);
    // djpeg writes P5 for a grey file and P6 for a colour one. readPnm gives 0 channels for output
    // it can't read, so that fails here too.
    ASSERT_EQ(expected.channels, isGrey(form) ? 1 : 3);
    ASSERT_EQ(expected.width, size.width);
    ASSERT_EQ(expected.height, size.height);

    // The file really is of its kind.
    const std::vector<std::uint8_t> data = readHostFile(picture);
    const Coding coding = codingOf(data);
    EXPECT_EQ(coding.frameMarker, isProgressive(form) ? 0xC2 : 0xC0);
    EXPECT_EQ(coding.components, isGrey(form) ? 1 : 3);
    // Sampling factors matter just in relation to other components, so a grey file's own values
    // are left unchecked.
    if (!isGrey(form)) {
        EXPECT_EQ(coding.lumaH, lumaSampling(form).first);
        EXPECT_EQ(coding.lumaV, lumaSampling(form).second);
    }
    EXPECT_EQ(coding.restartInterval, form == Form::Restarts);
    // Markers stand between intervals, so a picture of one MCU has none. At 2 x 2 sampling an MCU
    // is 16 x 16 pixels: 101 x 50 makes 7 x 4 = 28 MCUs, which gives 3 markers at one per row and
    // 9 at one per 3 MCUs.
    if (form == Form::Restarts && size.height > 16) {
        EXPECT_GT(coding.restartMarkers, 0);
    }

    // Rows are padded to a multiple of four bytes. A width of 101 needs 303 bytes and gets 304, so
    // one pad byte; 3000 needs 9000 and gets none.
    const std::int32_t stride = (size.width * 3 + 3) & ~3;
    // Holds for one reader call since the counts were last reset. A failed ASSERT inside leaves
    // just this lambda, so the test goes on to the other reader.
    auto check = [&](const char* reader, const dib::cDIBSection& dib, int paramsMode, int imageMode) {
        SCOPED_TRACE(reader);
        EXPECT_TRUE(shown.empty()) << "a message was shown";
        ASSERT_EQ(dib.Width(), size.width);
        ASSERT_EQ(dib.Height(), size.height);
        const countingcodec::State& s = counting();
        EXPECT_EQ(s.initCalls, 1);
        EXPECT_EQ(s.freeCalls, 1);
        EXPECT_EQ(s.deadFrees, 0);
        // A reader calls the codec twice, first for the picture's parameters and then for its
        // pixels. This is an ASSERT because the next lines index both entries.
        ASSERT_EQ(s.readCalls, 2);
        EXPECT_EQ(s.reads[0].mode, paramsMode);
        EXPECT_EQ(s.reads[1].mode, imageMode);
        // The colour code has to follow the file's component count, while the buffer side stays at
        // three channels for grey files as well.
        EXPECT_EQ(s.reads[1].jpgColor, isGrey(form) ? 4 : 3);
        EXPECT_EQ(s.reads[1].dibWidth, size.width);
        // The height is passed negated for a buffer whose last row in memory is the top of the
        // picture, the order bufferPixmap undoes.
        EXPECT_EQ(s.reads[1].dibHeight, -size.height);
        EXPECT_EQ(s.reads[1].dibPadBytes, stride - size.width * 3);
        EXPECT_EQ(s.reads[1].dibChannels, 3);
        EXPECT_EQ(s.reads[1].dibBytes, dib.DIBSectionBitsPtr());

        const Pixmap decoded = bufferPixmap(dib);
        const int largest = largestDifference(decoded, expected);
        // largestDifference returns -1 when the sizes differ, and that would pass the tolerance
        // check below.
        ASSERT_GE(largest, 0);
        RecordProperty(std::string("largestDifference") + reader, largest);
        EXPECT_LE(largest, kIdctTolerance);
        // Grey must arrive as three equal bytes. The tolerance alone would let them differ by a
        // level or two.
        if (isGrey(form)) {
            for (std::size_t i = 0; i < decoded.bytes.size(); i += 3) {
                ASSERT_EQ(decoded.bytes[i], decoded.bytes[i + 1]) << "pixel " << i / 3;
                ASSERT_EQ(decoded.bytes[i], decoded.bytes[i + 2]) << "pixel " << i / 3;
            }
        }
    };

    dib::cDIBSection fromFile;
    EXPECT_EQ(jpeg::ReadJpegFile(fromFile, u"C:\\Out\\picture.jpg"), runtime::True);
    check("ReadJpegFile", fromFile, 0, 2);
    EXPECT_STREQ(counting().reads[0].jpgFile, "C:\\Out\\picture.jpg");

    // Clears the first reader's calls, or the counts in check would be doubled. The mounted codec
    // directory stays as it is.
    counting() = countingcodec::State{};
    const ijltest::GuardedBlock block(data);
    dib::cDIBSection fromMemory;
    EXPECT_EQ(jpeg::ReadJpegBuffer(fromMemory, block.data(), static_cast<std::int32_t>(block.size())), runtime::True);
    check("ReadJpegBuffer", fromMemory, 1, 3);
    // The same pointer shows that the codec reads the caller's bytes directly and not a copy of
    // them.
    EXPECT_EQ(counting().reads[0].jpgBytes, block.data());
    EXPECT_EQ(counting().reads[0].jpgSizeBytes, static_cast<std::int32_t>(block.size()));
}

// googletest accepts only letters, digits and underscores in these names, and they must be unique.
// An example is cjpeg_Grey_101x50.
std::string caseName(const testing::TestParamInfo<Case>& info) {
    const auto [tool, form, size] = info.param;
    return std::string(toolName(tool)) + "_" + formName(form) + "_" + std::to_string(size.width) + "x" +
           std::to_string(size.height);
}

// 2 tools x 8 forms x 3 sizes make 48 cases. 1 x 1 is smaller than a single block, and 101 x 50
// ends in partial blocks both ways and has a pad byte in each row.
INSTANTIATE_TEST_SUITE_P(AllForms, ToolFileTest,
                         testing::Combine(testing::Values(Tool::Cjpeg, Tool::ImageMagick),
                                          testing::Values(Form::Baseline420, Form::Baseline422, Form::Baseline444,
                                                          Form::Progressive420, Form::Progressive444, Form::Grey,
                                                          Form::GreyProgressive, Form::Restarts),
                                          testing::Values(Size{1, 1}, Size{101, 50}, Size{3000, 2000})),
                         caseName);

}  // namespace
}  // namespace jpegtest
