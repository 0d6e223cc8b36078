// What a page file is after its conversion: a baseline JPEG of quality 90,
// and what happens to the page when the codec library is missing.
#include <cstdio>
#include <cstring>

#include <jpeglib.h>

#include "PageImage.h"
#include "RunFixture.h"

namespace app_tests {
namespace {

struct Markers {
    bool baseline = false, progressive = false;
    int width = 0, height = 0;
    std::vector<int> sampling;                   // h << 4 | v per component
    std::vector<std::vector<std::uint8_t>> dqt;  // the tables as stored
};

// Walks the header segments from offset 2, just past the two-byte start marker that the caller has
// to check. Fields are read at fixed offsets, so each segment must be complete.
Markers readMarkers(const std::vector<std::uint8_t>& d) {
    Markers m;
    std::size_t i = 2;
    while (i + 4 <= d.size() && d[i] == 0xFF) {
        const int marker = d[i + 1];
        // The length is big-endian and counts its own two bytes but not the marker: a stored 67
        // means 65 bytes of payload and a step of 69 to the next marker.
        const std::size_t len = static_cast<std::size_t>(d[i + 2] << 8 | d[i + 3]);
        const std::uint8_t* seg = d.data() + i + 4;
        if (marker == 0xC0 || marker == 0xC2) {
            (marker == 0xC0 ? m.baseline : m.progressive) = true;
            // seg[0] is the sample precision, and height is stored before width.
            m.height = seg[1] << 8 | seg[2];
            m.width = seg[3] << 8 | seg[4];
            // Components take three bytes each (id, sampling, table number), so the sampling bytes
            // are seg[7], seg[10] and seg[13].
            for (int c = 0; c < seg[5]; ++c) m.sampling.push_back(seg[6 + c * 3 + 1]);
        } else if (marker == 0xDB) {
            // The leading precision and id byte is kept, so comparisons cover it and the way
            // tables are split into segments.
            m.dqt.emplace_back(seg, seg + len - 2);
        } else if (marker == 0xDA) {
            // Compressed data follows the scan header without a length, so the walk cannot go on.
            break;
        }
        i += 2 + len;
    }
    return m;
}

// The tables libjpeg itself writes for quality 90.
std::vector<std::vector<std::uint8_t>> referenceTables() {
    jpeg_compress_struct c{};
    jpeg_error_mgr err{};
    // The error handler must be in place before jpeg_create_compress, which may already report
    // through it.
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &out, &size);
    c.image_width = 16;
    c.image_height = 16;
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c);
    // Must follow jpeg_set_defaults, which would reset the tables to its own quality.
    jpeg_set_quality(&c, 90, TRUE);
    jpeg_start_compress(&c, TRUE);
    std::vector<std::uint8_t> row(16 * 3, 128);
    while (c.next_scanline < 16) {
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&c, &r, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    // out and size are final only after jpeg_finish_compress; the buffer is the caller's to free.
    const std::vector<std::uint8_t> data(out, out + size);
    std::free(out);
    return readMarkers(data).dqt;
}

TEST_F(RunFixture, PagesAreBaselineJpegsOfQuality90With420Sampling) {
    const auto doc = dir.write("book.txt", numberedLines(30));
    const RunResult r = run(config(doc));
    ASSERT_EQ(r.status, 0);
    ASSERT_FALSE(r.pages.empty());
    const auto tables = referenceTables();
    for (const auto& p : r.pages) {
        const auto bytes = fileBytes(p);
        ASSERT_GE(bytes.size(), 4u);
        ASSERT_EQ(bytes[0], 0xFF);
        ASSERT_EQ(bytes[1], 0xD8);
        const Markers m = readMarkers(bytes);
        EXPECT_TRUE(m.baseline);
        EXPECT_FALSE(m.progressive);
        EXPECT_EQ(m.width, 320);
        EXPECT_EQ(m.height, 240);
        // 0x22 is two by two for luma, against one by one for both chroma components.
        EXPECT_EQ(m.sampling, (std::vector<int>{0x22, 0x11, 0x11}));
        EXPECT_EQ(m.dqt, tables);
    }
}

TEST_F(RunFixture, WithoutTheCodecLibraryTheFirstPageStopsTheProgramAndStaysABitmap) {
    const auto doc = dir.write("book.txt", numberedLines(30));
    auto c = config(doc);
    testing_support::TempDir emptySystem;
    c.systemFolder = emptySystem.path();
    const RunResult r = run(c);
    EXPECT_EQ(r.status, 1);
    ASSERT_EQ(r.messages.size(), 2u);
    EXPECT_EQ(r.messages[0], "[Folivex] Нужна ijl11.dll в папке 'C:\\Windows\\system32' для сохранения в JPG !!!");
    EXPECT_EQ(r.messages[1], "[Folivex] Run-time error '53': File not found: ijl11.dll");
    ASSERT_EQ(r.pages.size(), 1u);
    const auto bytes = fileBytes(r.pages[0]);
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_EQ(bytes[0], 'B');
    EXPECT_EQ(bytes[1], 'M');
    // loadPage leaves the width 0 when decoding fails, so this also shows the bitmap is readable.
    EXPECT_EQ(loadPage(r.pages[0]).width, 320);
}

}  // namespace
}  // namespace app_tests
