// Two page files are the same page when their pictures are: an Exif block's
// date is left out of the comparison, and nothing else is.
#include "app/PageBytes.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using Bytes = std::vector<std::uint8_t>;

// A segment: FF, the marker, the length that counts itself, the body.
Bytes segment(std::uint8_t marker, const std::string& body) {
    const std::size_t length = body.size() + 2;
    Bytes s(4 + body.size());
    s[0] = 0xFF;
    s[1] = marker;
    s[2] = static_cast<std::uint8_t>(length >> 8);
    s[3] = static_cast<std::uint8_t>(length);
    std::copy(body.begin(), body.end(), s.begin() + 4);
    return s;
}

Bytes join(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

const Bytes kStart{0xFF, 0xD8};
const Bytes kJfif = segment(0xE0, std::string("JFIF\0\1\1\0\0\1\0\1\0\0", 14));
const Bytes kTables = segment(0xDB, std::string(65, '\x10'));
// The scan, with bytes in it that look like an Exif segment: never touched.
const Bytes kScan = join({segment(0xDA, std::string("\3\1\0\2\x11\3\x11\0\x3F\0", 10)),
                          segment(0xE1, std::string("Exif\0\0MM", 8)), Bytes{0xFF, 0xD9}});
Bytes exif(const std::string& date) { return segment(0xE1, std::string("Exif\0\0MM\0*", 10) + date); }

struct Case {
    const char* name;
    Bytes given;
    Bytes picture;
};

class PictureBytes : public ::testing::TestWithParam<Case> {};

TEST_P(PictureBytes, LeaveOutOnlyTheExifBlock) { EXPECT_EQ(app::pictureBytes(GetParam().given), GetParam().picture); }

const Bytes kBare = join({kStart, kJfif, kTables, kScan});

INSTANTIATE_TEST_SUITE_P(
    Cases, PictureBytes,
    ::testing::Values(
        Case{"WithoutExif", kBare, kBare},
        Case{"ExifAfterTheJfifHeader", join({kStart, kJfif, exif("2027:01:03 10:00:00"), kTables, kScan}), kBare},
        Case{"TwoExifBlocks", join({kStart, exif("a"), kJfif, exif("b"), kTables, kScan}), kBare},
        // Other APP1 blocks (XMP) are part of the file as it is.
        Case{"AnotherApp1Block", join({kStart, kJfif, segment(0xE1, "http://ns.example/xmp"), kTables, kScan}),
             join({kStart, kJfif, segment(0xE1, "http://ns.example/xmp"), kTables, kScan})},
        // Not laid out as segments: compared as it is.
        Case{"ALengthPastTheEnd", join({kStart, Bytes{0xFF, 0xE1, 0x7F, 0xFF, 'E', 'x', 'i', 'f', 0, 0}}),
             join({kStart, Bytes{0xFF, 0xE1, 0x7F, 0xFF, 'E', 'x', 'i', 'f', 0, 0}})},
        Case{"NotAJpeg", Bytes{'B', 'M', 0, 0}, Bytes{'B', 'M', 0, 0}}),
    [](const ::testing::TestParamInfo<Case>& p) { return std::string(p.param.name); });

TEST(PictureBytes, PagesDatedApartAreOnePage) {
    EXPECT_EQ(app::pictureBytes(join({kStart, kJfif, exif("2027:01:03 10:00:00"), kTables, kScan})),
              app::pictureBytes(join({kStart, kJfif, exif("2027:01:06 10:00:00"), kTables, kScan})));
    EXPECT_NE(app::pictureBytes(join({kStart, kJfif, exif("2027:01:03 10:00:00"), kTables, kScan})),
              app::pictureBytes(join({kStart, kJfif, exif("2027:01:03 10:00:00"), kScan})));
}

}  // namespace
