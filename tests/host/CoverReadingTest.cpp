// A cover's picture decoded by the picture libraries: each format to the
// same RGB rows, transparency on white, and every picture larger than a
// cover may be refused from its header, before it is decoded.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "host/books/BookCover.h"
#include "host/books/CoverDecode.h"
#include "tests/support/FileBytes.h"

namespace {

namespace fs = std::filesystem;
using host::books::decodeBase64;
using host::books::decodeCover;

const fs::path kBooks = FOLIVEX_BOOKS_DIR;

using testing_support::slurp;

struct Rgb {
    int r, g, b;
};

Rgb at(const host::books::RgbPicture& p, int x, int y) {
    const std::size_t i = (static_cast<std::size_t>(y) * p.width + x) * 3;
    return {p.rgb[i], p.rgb[i + 1], p.rgb[i + 2]};
}

TEST(CoverBase64, DecodesAcrossLinesAndRefusesWhatIsNotBase64) {
    struct Case {
        const char* text;
        const char* bytes;  // nullptr: refused, with `why` in the message
        const char* why;
    };
    for (const Case& c :
         {Case{"aGk=", "hi", ""}, Case{"aGk", "hi", ""}, Case{" aG\r\n\tk=\n", "hi", ""}, Case{"TWFu", "Man", ""},
          Case{"", "", ""}, Case{"a", nullptr, "cut short"}, Case{"aGk=aGk=", nullptr, "a 'a' in it"},
          Case{"aG*k", nullptr, "a '*' in it"}, Case{"aGk===", nullptr, "cut short"}}) {
        const auto got = decodeBase64(c.text, 100);
        if (c.bytes != nullptr) {
            ASSERT_TRUE(got.ok()) << c.text << ": " << got.error();
            EXPECT_EQ(*got, c.bytes) << c.text;
        } else {
            ASSERT_FALSE(got.ok()) << c.text;
            EXPECT_NE(got.error().find(c.why), std::string::npos) << c.text << ": " << got.error();
        }
    }
    EXPECT_TRUE(decodeBase64("TWFuTWFu", 6).ok());
    const auto over = decodeBase64("TWFuTWFuTQ==", 6);
    ASSERT_FALSE(over.ok());
    EXPECT_NE(over.error().find("larger than"), std::string::npos) << over.error();
}

TEST(CoverDecode, EachFormatGivesItsPixelsTopRowFirst) {
    // The tall picture: a red sky at the top, a yellow sun in the middle, a
    // dark green strip at the bottom; the wide one: blue, white, orange bands.
    struct Case {
        const char* file;
        int width, height;
        int x, y;
        Rgb expected;
        int tolerance;  // the JPEG's loss
    };
    for (const Case& c : {Case{"cover-tall.png", 240, 360, 120, 170, {0xf0, 0xe0, 0x40}, 0},
                          Case{"cover-tall.png", 240, 360, 5, 2, {0xd0, 0x20, 0x20}, 2},
                          Case{"cover-tall.png", 240, 360, 120, 340, {0x10, 0x30, 0x10}, 0},
                          Case{"cover-tall.jpg", 240, 360, 120, 170, {0xf0, 0xe0, 0x40}, 8},
                          Case{"cover-tall.jpg", 240, 360, 120, 340, {0x10, 0x30, 0x10}, 8},
                          Case{"cover-wide.gif", 300, 200, 10, 10, {0x20, 0x60, 0xc0}, 0},
                          Case{"cover-wide.gif", 300, 200, 5, 75, {0xff, 0xff, 0xff}, 0},
                          Case{"cover-wide.gif", 300, 200, 5, 125, {0xe0, 0xa0, 0x20}, 0},
                          Case{"half-clear.png", 8, 8, 1, 4, {0xff, 0, 0}, 0},
                          Case{"half-clear.png", 8, 8, 6, 4, {0xff, 0xff, 0xff}, 0}}) {
        const auto picture = decodeCover(slurp(kBooks / c.file));
        ASSERT_TRUE(picture.ok()) << c.file << ": " << picture.error();
        EXPECT_EQ(picture->width, c.width) << c.file;
        EXPECT_EQ(picture->height, c.height) << c.file;
        ASSERT_EQ(picture->rgb.size(), static_cast<std::size_t>(c.width) * c.height * 3) << c.file;
        const Rgb got = at(*picture, c.x, c.y);
        EXPECT_NEAR(got.r, c.expected.r, c.tolerance) << c.file << " at " << c.x << "," << c.y;
        EXPECT_NEAR(got.g, c.expected.g, c.tolerance) << c.file << " at " << c.x << "," << c.y;
        EXPECT_NEAR(got.b, c.expected.b, c.tolerance) << c.file << " at " << c.x << "," << c.y;
    }
}

// The CRC of a PNG chunk's type and body.
std::uint32_t crc32(const std::string& bytes) {
    std::uint32_t c = 0xFFFFFFFFu;
    for (const char byte : bytes) {
        c ^= static_cast<unsigned char>(byte);
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return ~c;
}

// A PNG with its header's size changed, its CRC made again so that only the size is wrong.
std::string pngSized(std::string png, std::uint32_t w, std::uint32_t h);

// The file with its width and height (big-endian 16 or 32 bits, or GIF's
// little-endian 16) written over at `offset`.
std::string withSize(std::string file, std::size_t offset, int bytes, bool little, std::uint32_t w, std::uint32_t h) {
    for (int k = 0; k < 2; ++k) {
        const std::uint32_t v = k == 0 ? w : h;
        for (int i = 0; i < bytes; ++i) {
            const int shift = little ? 8 * i : 8 * (bytes - 1 - i);
            file[offset + static_cast<std::size_t>(k * bytes + i)] = static_cast<char>(v >> shift & 0xFF);
        }
    }
    return file;
}

std::string pngSized(std::string png, std::uint32_t w, std::uint32_t h) {
    png = withSize(png, 16, 4, false, w, h);
    const std::uint32_t crc = crc32(png.substr(12, 17));
    for (int i = 0; i < 4; ++i) png[29 + static_cast<std::size_t>(i)] = static_cast<char>(crc >> (24 - 8 * i) & 0xFF);
    return png;
}

std::size_t jpegFrameSize(const std::string& jpeg) {
    // The frame header's height and width follow its marker, length and precision.
    for (std::size_t i = 2; i + 9 < jpeg.size(); ++i)
        if (static_cast<unsigned char>(jpeg[i]) == 0xFF && (jpeg[i + 1] == '\xC0' || jpeg[i + 1] == '\xC2'))
            return i + 5;
    return std::string::npos;
}

TEST(CoverDecode, RefusesBrokenFilesAndPicturesTooLargeBeforeDecodingThem) {
    const std::string png = slurp(kBooks / "cover-tall.png"), jpeg = slurp(kBooks / "cover-tall.jpg"),
                      gif = slurp(kBooks / "cover-wide.gif");
    const std::size_t frame = jpegFrameSize(jpeg);
    ASSERT_NE(frame, std::string::npos);
    // A JPEG frame says height, then width.
    auto jpegSized = [&](std::uint32_t w, std::uint32_t h) { return withSize(jpeg, frame, 2, false, h, w); };
    struct Case {
        const char* what;
        std::string file;
        const char* why;
    };
    const std::vector<Case> cases = {
        {"a PNG cut short", png.substr(0, png.size() / 2), "its PNG is broken"},
        {"a JPEG cut to its header", jpeg.substr(0, 200), "its JPEG is broken"},
        {"a GIF cut short", gif.substr(0, gif.size() / 2), "its GIF is broken"},
        {"no picture", "%PDF-1.4 and more", "not a JPEG, PNG or GIF"},
        {"nothing", "", "not a JPEG, PNG or GIF"},
        // A header saying 6000 x 6000: 36 million pixels.
        {"a PNG too large", pngSized(png, 6000, 6000), "6000 x 6000 pixels, more than a cover may have"},
        {"a JPEG too large", jpegSized(6000, 6000), "6000 x 6000 pixels, more than a cover may have"},
        {"a GIF too large", withSize(gif, 6, 2, true, 6000, 6000), "6000 x 6000 pixels, more than a cover may have"},
        // One side past the longest, the pixels few.
        {"a PNG too long", pngSized(png, 20000, 2), "20000 x 2 pixels"},
        {"a JPEG too wide", jpegSized(20000, 8), "20000 x 8 pixels"},
    };
    for (const Case& c : cases) {
        const auto got = decodeCover(c.file);
        ASSERT_FALSE(got.ok()) << c.what;
        EXPECT_NE(got.error().find(c.why), std::string::npos) << c.what << ": " << got.error();
    }
}

}  // namespace
