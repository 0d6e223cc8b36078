// The readers' ways out: each message with its result and the state of the
// buffer afterwards, the record released after every successful ijlInit, and
// damaged data that must never crash or be read past its end (memory data
// lies right before an inaccessible page).
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "jpeg/mJPEGLibrary.h"
#include "platform/runtime/App.h"
#include "platform/runtime/Error.h"
#include "platform/runtime/MsgBox.h"
#include "platform/win32/FaultInjection.h"
#include "platform/win32/ObjectTable.h"
#include "platform/win32/files/DriveTable.h"
#include "platform/win32/gdi/GdiObjects.h"
#include "platform/win32/gdi32.h"
#include "platform/win32/kernel/CodePage.h"
#include "tests/ijl/GuardedBlock.h"
#include "tests/jpeg/ReaderTestSupport.h"

namespace jpegtest {
namespace {

namespace fs = std::filesystem;

// The first text belongs to the parameter read, which fails before the buffer is touched; the
// second to the image read, which fails after the buffer was made anew.
constexpr char16_t kParamsFailed[] = u"Failed to read JPG";
constexpr char16_t kImageFailed[] = u"Cannot read Image Data from file.";

enum class Reader { File, Memory };

const char* readerName(Reader r) { return r == Reader::File ? "ReadJpegFile" : "ReadJpegBuffer"; }

// The offset of the first byte after the SOS segment: the entropy-coded data.
std::size_t scanStart(const std::vector<std::uint8_t>& jpeg) {
    // The walk starts behind the two-byte start-of-image marker. Each segment is a two-byte marker
    // and a big-endian length that counts its own two bytes but not the marker, so a length of 17
    // moves i on by 19.
    std::size_t i = 2;
    while (i + 4 <= jpeg.size()) {
        const std::size_t length = static_cast<std::size_t>(jpeg[i + 2] << 8 | jpeg[i + 3]);
        if (jpeg[i + 1] == 0xDA) return i + 2 + length;
        i += 2 + length;
    }
    // A stream without a scan header gives its full size, which callers can tell from a real
    // offset.
    return jpeg.size();
}

// Gives the offset of the 0xFF of the baseline frame marker. From there the length is at +2, the
// sample precision at +4, the height at +5 and the width at +7, which is what the tests patch.
// Other frame types are stepped over; without a baseline frame the result is where the walk
// stopped.
std::size_t frameHeader(const std::vector<std::uint8_t>& jpeg) {
    std::size_t i = 2;
    while (i + 4 <= jpeg.size() && jpeg[i + 1] != 0xC0)
        i += 2 + static_cast<std::size_t>(jpeg[i + 2] << 8 | jpeg[i + 3]);
    return i;
}

// Each test starts with a buffer holding an 8 x 8 gradient and with the real library behind the
// counting module. A test can then tell from the section handle, the pixels and the call counts
// how far a reader got.
class ReaderFailureTest : public ReaderTest {
protected:
    void SetUp() override {
        useCountingCodec();
        resetBuffer();
    }

    // The buffer holds an earlier picture, which the tests look for afterwards.
    void resetBuffer() {
        ASSERT_EQ(dib.Create(8, 8), runtime::True);
        fillGradient(dib);
        earlierSection = dib.hDib();
        earlierPixels = pixels();
        // This clears the script as well as the counts, so a test has to set its scripted codes
        // after resetBuffer(), not before.
        counting() = countingcodec::State{};
    }

    // Copies whole rows, pad bytes included, so a stray write behind a row's pixels shows up too.
    // The buffer must hold a section.
    std::vector<std::uint8_t> pixels() const {
        const std::uint8_t* p = dib.DIBSectionBitsPtr();
        return std::vector<std::uint8_t>(p, p + static_cast<std::size_t>(dib.BytesPerScanLine()) * dib.Height());
    }

    runtime::Boolean read(Reader reader, const std::vector<std::uint8_t>& data) {
        if (reader == Reader::File) {
            // The stream is a temporary that ends with this statement, so the data is flushed and
            // the file closed before the reader opens it.
            std::ofstream(host("input.jpg"), std::ios::binary)
                .write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
            return jpeg::ReadJpegFile(dib, u"C:\\Out\\input.jpg");
        }
        // The block has to outlive the call, as the reader works on its memory directly.
        const ijltest::GuardedBlock block(data);
        return jpeg::ReadJpegBuffer(dib, block.data(), static_cast<std::int32_t>(block.size()));
    }

    void expectOneBox(const std::u16string& text) {
        // ASSERT rather than EXPECT, because the lines below index the first box and there may be
        // none.
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].text, text);
        EXPECT_EQ(shown[0].style, static_cast<UINT>(runtime::kMsgBoxExclamation));
        EXPECT_EQ(shown[0].caption, runtime::App::current().title);
    }

    // The handle shows that the section was not replaced and the pixels that it was not drawn
    // over; either check alone would miss one of the two.
    void expectEarlierPicture() {
        EXPECT_EQ(dib.hDib(), earlierSection);
        EXPECT_EQ(dib.Width(), 8);
        EXPECT_EQ(dib.Height(), 8);
        EXPECT_EQ(pixels(), earlierPixels);
    }

    // The counts run from the last reset, so a test that reads several times has to clear them
    // before each read.
    void expectReleasedOnce() {
        EXPECT_EQ(counting().initCalls, 1);
        EXPECT_EQ(counting().freeCalls, 1);
        EXPECT_EQ(counting().deadFrees, 0);
    }

    dib::cDIBSection dib;
    HBITMAP earlierSection = 0;
    std::vector<std::uint8_t> earlierPixels;
};

TEST_F(ReaderFailureTest, DamagedDataGivesItsMessageAndFalse) {
    const std::vector<std::uint8_t> good = ownJpeg(101, 50);
    // The two size checks make sure that the patches at scan + 40 and the cut in the middle land
    // in the entropy-coded data and not in a header or behind the end.
    ASSERT_GT(good.size(), 600u);
    const std::size_t scan = scanStart(good);
    ASSERT_LT(scan, good.size() - 100);

    auto cut = [&](std::size_t n) {
        return std::vector<std::uint8_t>(good.begin(), good.begin() + static_cast<long>(n));
    };
    auto patched = [&](std::size_t at, std::vector<std::uint8_t> bytes) {
        std::vector<std::uint8_t> d = good;
        std::copy(bytes.begin(), bytes.end(), d.begin() + static_cast<long>(at));
        return d;
    };
    struct Case {
        const char* name;
        std::vector<std::uint8_t> data;
        const char16_t* message;
    };
    // The cases go from damage in the headers to damage in the scan. Keeping six bytes of the
    // frame header leaves marker, length, precision and half of the height; the byte at +4 is the
    // precision, so writing 9 there asks for nine bits a sample. The cases patched in the scan
    // keep their headers whole, so the parameter read succeeds and the image read is the one that
    // fails.
    const Case cases[] = {
        {"no bytes at all", {}, kParamsFailed},
        {"a bitmap file", std::vector<std::uint8_t>{'B', 'M', 0x3E, 0, 0, 0, 0, 0, 0, 0, 0x36, 0, 0, 0, 40, 0},
         kParamsFailed},
        {"text", std::vector<std::uint8_t>{'n', 'o', ' ', 'j', 'p', 'e', 'g'}, kParamsFailed},
        {"only the start-of-image marker", cut(2), kParamsFailed},
        {"cut inside the frame header", cut(frameHeader(good) + 6), kParamsFailed},
        {"a 9-bit frame", patched(frameHeader(good) + 4, {9}), kParamsFailed},
        {"cut in the middle of the scan", cut(scan + (good.size() - scan) / 2), kImageFailed},
        {"cut right after the scan header", cut(scan), kImageFailed},
        {"an end-of-image marker early in the scan", patched(scan + 40, {0xFF, 0xD9}), kImageFailed},
        {"a restart marker the stream does not announce", patched(scan + 40, {0xFF, 0xD3}), kImageFailed},
    };
    for (Reader reader : {Reader::File, Reader::Memory}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << readerName(reader) << ": " << c.name);
            // Needed for every case: a failed decode leaves a 101 x 50 buffer behind, and
            // expectReleasedOnce() counts from here.
            resetBuffer();
            shown.clear();
            EXPECT_EQ(read(reader, c.data), runtime::False);
            expectOneBox(c.message);
            expectReleasedOnce();
            // Wrapping one side in a string compares the characters; two bare pointers would
            // compare addresses.
            if (c.message == std::u16string(kParamsFailed)) {
                EXPECT_EQ(counting().readCalls, 1);
                expectEarlierPicture();
            } else {
                // The buffer was made anew at the picture's size before the decode failed.
                EXPECT_EQ(counting().readCalls, 2);
                EXPECT_NE(dib.hDib(), 0u);
                EXPECT_NE(dib.hDib(), earlierSection);
                EXPECT_EQ(dib.Width(), 101);
                EXPECT_EQ(dib.Height(), 50);
            }
            dib.ClearUp();
        }
    }
}

TEST_F(ReaderFailureTest, PictureOfOddWidthIsDecodedWithOnePadByteAndReplacesTheEarlierOne) {
    const std::vector<std::uint8_t> data = ownJpeg(101, 50);
    // Both counts are taken while the 8 x 8 buffer exists. Replacing it by one new buffer must
    // leave them unchanged, so a higher count afterwards means a leaked object.
    const std::size_t dcs = machine().objects().count(win32::ObjectKind::DeviceContext);
    const std::size_t bitmaps = machine().objects().count(win32::ObjectKind::Bitmap);
    for (Reader reader : {Reader::File, Reader::Memory}) {
        SCOPED_TRACE(readerName(reader));
        counting() = countingcodec::State{};
        // In the second pass this is the section the file reader made, so replacing a decoded
        // picture is covered as well.
        const HBITMAP before = dib.hDib();
        EXPECT_EQ(read(reader, data), runtime::True);
        EXPECT_TRUE(shown.empty());
        expectReleasedOnce();
        EXPECT_EQ(dib.Width(), 101);
        EXPECT_EQ(dib.Height(), 50);
        // 101 pixels take 303 bytes, and rows are rounded up to a multiple of four: 304, which
        // leaves one pad byte.
        EXPECT_EQ(dib.BytesPerScanLine(), 304);
        EXPECT_EQ(counting().reads[1].dibPadBytes, 1);
        // The height is handed over negative to match the section's bottom-up rows; a wrong sign
        // would turn the picture upside down, which the pixel check below would show.
        EXPECT_EQ(counting().reads[1].dibHeight, -50);
        EXPECT_EQ(counting().reads[1].jpgColor, 3);
        EXPECT_EQ(machine().objects().get<win32::Bitmap>(before), nullptr) << "the earlier section is still there";
        EXPECT_EQ(machine().objects().count(win32::ObjectKind::DeviceContext), dcs);
        EXPECT_EQ(machine().objects().count(win32::ObjectKind::Bitmap), bitmaps);
        // Upright: the top-left pixel is the gradient's top-left, in memory row 49.
        const DecodedJpeg plain = decodeJpeg(data);
        ASSERT_TRUE(plain.ok);
        const std::uint8_t* topLeft = dib.DIBSectionBitsPtr() + 49 * 304;
        // The section holds blue, green, red and the plain decoding red, green, blue, so the
        // indexes run in opposite directions.
        EXPECT_EQ(topLeft[2], plain.rgb[0]);
        EXPECT_EQ(topLeft[1], plain.rgb[1]);
        EXPECT_EQ(topLeft[0], plain.rgb[2]);
    }
}

TEST_F(ReaderFailureTest, InitialisationFailureShowsItsCodeAndFreesNothing) {
    const std::vector<std::uint8_t> data = ownJpeg(4, 4);
    // A negative code, a positive one and the smallest int: anything but 0 counts as failure, and
    // the message must carry the sign. The last is written as a subtraction because 2147483648
    // does not fit an int.
    for (int code : {-1, 7, -2147483647 - 1}) {
        for (Reader reader : {Reader::File, Reader::Memory}) {
            SCOPED_TRACE(testing::Message() << readerName(reader) << ", code " << code);
            counting() = countingcodec::State{};
            counting().script.initCode = code;
            shown.clear();
            EXPECT_EQ(read(reader, data), runtime::False);
            expectOneBox(u"Failed to initialise the IJL library: " + win32::utf8ToUtf16(std::to_string(code)));
            // A record that ijlInit refused is not the caller's to free, so here the number of
            // frees is 0 and not 1.
            EXPECT_EQ(counting().freeCalls, 0);
            EXPECT_EQ(counting().readCalls, 0);
            expectEarlierPicture();
        }
    }
}

TEST_F(ReaderFailureTest, ImageReadFailureAfterAGoodHeaderKeepsTheNewSize) {
    const std::vector<std::uint8_t> data = ownJpeg(33, 17);
    for (Reader reader : {Reader::File, Reader::Memory}) {
        SCOPED_TRACE(readerName(reader));
        resetBuffer();
        // The parameter code stays 0, so the real header read supplies 33 x 17 and the second read
        // is the one that fails.
        counting().script.imageCode = -14;
        shown.clear();
        EXPECT_EQ(read(reader, data), runtime::False);
        expectOneBox(kImageFailed);
        expectReleasedOnce();
        EXPECT_EQ(dib.Width(), 33);
        EXPECT_EQ(dib.Height(), 17);
        EXPECT_NE(dib.hDib(), earlierSection);
    }
}

TEST_F(ReaderFailureTest, RefusedBufferGivesFalseWithoutAMessage) {
    const std::vector<std::uint8_t> data = ownJpeg(20, 10);
    for (Reader reader : {Reader::File, Reader::Memory}) {
        SCOPED_TRACE(readerName(reader));
        resetBuffer();
        // Counted after resetBuffer(), so the number includes the device context of the buffer
        // that the reader is about to replace.
        const std::size_t dcs = machine().objects().count(win32::ObjectKind::DeviceContext);
        // Set after resetBuffer(), whose own Create has to succeed.
        machine().faults().failCreateCompatibleDC = 1;  // Create's own DC
        shown.clear();
        EXPECT_EQ(read(reader, data), runtime::False);
        EXPECT_TRUE(shown.empty());
        expectReleasedOnce();
        EXPECT_EQ(counting().readCalls, 1) << "the picture was decoded without a buffer";
        EXPECT_EQ(dib.hDib(), 0u);
        EXPECT_EQ(dib.hdc(), 0u);
        EXPECT_EQ(dib.DIBSectionBitsPtr(), nullptr);
        EXPECT_EQ(machine().objects().get<win32::Bitmap>(earlierSection), nullptr);
        // One fewer than before: the earlier buffer's context was released and no new one took its
        // place.
        EXPECT_EQ(machine().objects().count(win32::ObjectKind::DeviceContext), dcs - 1);
    }
}

TEST_F(ReaderFailureTest, PictureTooLargeForThe32BitSizeRaisesOverflowAfterReleasingTheRecord) {
    std::vector<std::uint8_t> data = ownJpeg(16, 16);
    // 0xFFDC is 65500. A row then takes 196500 bytes and the picture 12870750000, far above the
    // 2147483647 that a signed 32-bit size can hold.
    const std::size_t sof = frameHeader(data);
    // Height and width fields of the frame header: 65500 × 65500.
    data[sof + 5] = 0xFF, data[sof + 6] = 0xDC, data[sof + 7] = 0xFF, data[sof + 8] = 0xDC;
    for (Reader reader : {Reader::File, Reader::Memory}) {
        SCOPED_TRACE(readerName(reader));
        resetBuffer();
        shown.clear();
        try {
            read(reader, data);
            ADD_FAILURE() << "no error raised";
        } catch (const runtime::RuntimeError& e) {
            EXPECT_EQ(e.number(), runtime::err::kOverflow);
        }
        EXPECT_TRUE(shown.empty());
        // The error leaves the reader as an exception, so this shows that the record was freed on
        // that way out too.
        expectReleasedOnce();
        EXPECT_EQ(counting().readCalls, 1);
        // The header itself was accepted; the failure comes from working out the buffer size,
        // after the first read and before a second.
        EXPECT_EQ(counting().reads[0].jpgWidth, 65500);
        // The earlier section is already gone when the overflow is found, so the buffer ends up
        // empty and resetBuffer() has to build it again for the next reader.
        EXPECT_EQ(dib.hDib(), 0u);
    }
}

TEST_F(ReaderFailureTest, MissingFileIsAFailedParameterRead) {
    // The reader does not look for the file itself: ijlInit succeeds and the missing file comes to
    // light in the first read, so the record still has to be freed.
    EXPECT_EQ(jpeg::ReadJpegFile(dib, u"C:\\Out\\nothing-here.jpg"), runtime::False);
    expectOneBox(kParamsFailed);
    expectReleasedOnce();
    expectEarlierPicture();
}

TEST_F(ReaderFailureTest, PathTravelsInTheAnsiCodePage) {
    const std::vector<std::uint8_t> data = ownJpeg(12, 9);
    // The host file gets its name in UTF-8 while the reader passes the path on in the machine's
    // ANSI code page. The read can succeed only if the machine turns one into the other.
    std::ofstream(host("Страница 1.jpg"), std::ios::binary)
        .write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    EXPECT_EQ(jpeg::ReadJpegFile(dib, u"C:\\Out\\Страница 1.jpg"), runtime::True);
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(dib.Width(), 12);
    EXPECT_EQ(std::string(counting().reads[0].jpgFile), machine().codePage().toAnsi(u"C:\\Out\\Страница 1.jpg"));
    // Both reads must name the same file, or the header of one picture could be used to size the
    // pixels of another.
    EXPECT_EQ(std::string(counting().reads[1].jpgFile), std::string(counting().reads[0].jpgFile));
}

TEST_F(ReaderFailureTest, NoDataSizeOrANegativeOneIsAFailedParameterRead) {
    const std::vector<std::uint8_t> data = ownJpeg(4, 4);
    // The data pointer stays good and the size alone is wrong. The smallest int is included
    // because negating it would overflow.
    for (std::int32_t size : {0, -1, -2147483647 - 1}) {
        SCOPED_TRACE(size);
        counting() = countingcodec::State{};
        shown.clear();
        EXPECT_EQ(jpeg::ReadJpegBuffer(dib, data.data(), size), runtime::False);
        expectOneBox(kParamsFailed);
        expectReleasedOnce();
        // The size reaches the library unchanged, so the refusal comes from there and not from a
        // check in the reader.
        EXPECT_EQ(counting().reads[0].jpgSizeBytes, size);
        expectEarlierPicture();
    }
}

// Every prefix and many damaged copies of a small stream, each right before
// an inaccessible page: one message or a True, never both, never a crash.
TEST_F(ReaderFailureTest, EveryCutAndManyDamagedCopiesEndInAResultAndAtMostOneMessage) {
    const std::vector<std::uint8_t> good = ownJpeg(24, 16);
    std::vector<std::vector<std::uint8_t>> variants;
    // The bound is inclusive: n = 0 gives the empty stream and n = good.size() the undamaged one,
    // so there is one more variant than the stream has bytes.
    for (std::size_t n = 0; n <= good.size(); ++n)
        variants.emplace_back(good.begin(), good.begin() + static_cast<long>(n));
    // The seed is fixed and the standard sets this generator's sequence, so a variant number in a
    // failure trace names the same damage in the next run.
    std::mt19937 gen(2024);
    for (int i = 0; i < 400; ++i) {
        std::vector<std::uint8_t> d = good;
        // One to four bytes are replaced. A new byte may equal the old one, so a copy is not
        // certain to be damaged, and no fixed result is expected of it.
        const int flips = 1 + static_cast<int>(gen() % 4);
        for (int f = 0; f < flips; ++f) d[gen() % d.size()] = static_cast<std::uint8_t>(gen());
        variants.push_back(std::move(d));
    }
    int decoded = 0;
    for (std::size_t i = 0; i < variants.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "variant " << i << ", " << variants[i].size() << " bytes");
        // The buffer is deliberately not reset here: each variant meets whatever the one before
        // left, be it a picture, an undecoded buffer or none.
        counting() = countingcodec::State{};
        shown.clear();
        const ijltest::GuardedBlock block(variants[i]);
        runtime::Boolean result = runtime::False;
        try {
            result = jpeg::ReadJpegBuffer(dib, block.data(), static_cast<std::int32_t>(block.size()));
        } catch (const runtime::RuntimeError& e) {
            // A damaged size field may ask for more than 32 bits can hold.
            EXPECT_EQ(e.number(), runtime::err::kOverflow);
            EXPECT_TRUE(shown.empty());
            continue;
        }
        // ijlInit is not scripted to fail here, so one free is due whether the read gave True or
        // False.
        EXPECT_EQ(counting().freeCalls, 1);
        if (result == runtime::True) {
            ++decoded;
            EXPECT_TRUE(shown.empty());
        } else {
            // No box is allowed as well as one, because a buffer that cannot be made gives False
            // without a message.
            EXPECT_LE(shown.size(), 1u);
        }
    }
    // The whole stream decodes, whatever the damaged copies do.
    EXPECT_GE(decoded, 1);
    // After all the damaged data the same buffer and the same loaded library must still decode a
    // good stream.
    EXPECT_EQ(read(Reader::Memory, good), runtime::True);
}

TEST_F(ReaderFailureTest, LibraryThatCannotBeLoadedRaisesTheRuntimesErrorInsteadOfAMessage) {
    HostFolder emptySystem;
    // Mounted over the counting module's folder before the first read, since a machine keeps a
    // library once it has loaded it.
    machine().drives().mount(u"C:\\WINDOWS\\system32", emptySystem.path());
    // A start and an end marker with nothing between them. The content does not matter, because
    // loading fails before a byte is looked at.
    const std::vector<std::uint8_t> data = {0xFF, 0xD8, 0xFF, 0xD9};
    for (Reader reader : {Reader::File, Reader::Memory}) {
        SCOPED_TRACE(readerName(reader));
        try {
            read(reader, data);
            ADD_FAILURE() << "no error raised";
        } catch (const runtime::RuntimeError& e) {
            EXPECT_EQ(e.number(), 53);
            EXPECT_EQ(e.description(), u"File not found: ijl11.dll");
        }
        EXPECT_TRUE(shown.empty());
        // The load error comes before the buffer is touched, so the second reader can run without
        // a reset and still find the first picture.
        expectEarlierPicture();
    }
}

}  // namespace
}  // namespace jpegtest
