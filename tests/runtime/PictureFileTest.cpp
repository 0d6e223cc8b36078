// Pictures to and from files: SavePicture writes a 24-bit Windows bitmap;
// LoadPicture reads bitmaps and JPEG told apart by content.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/runtime/Picture.h"
#include "platform/win32/gdi32.h"
#include "platform/win32/user32.h"
#include "tests/runtime/BmpBytes.h"
#include "tests/runtime/RuntimeTest.h"

namespace runtimetest {
namespace {

namespace fs = std::filesystem;
using runtime::Picture;

// Exercises SavePicture, LoadPicture and LoadPictureData against bytes built or read on the host
// side. Saved files are checked field by field and pixel by pixel; loaded pictures are read back
// through PictureReader and compared with this function, which gives each position its expected
// colour. The fixture draws pictures and puts files in the folder that the emulated C:\Work stands
// for, so one file can be written on one side and read on the other. The last tests check the
// error numbers for bad content and missing paths.
COLORREF pattern(int x, int y) { return RGB(x & 0xFF, y & 0xFF, (x * 7 + y * 3) & 0xFF); }

std::vector<std::uint8_t> hostBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Reads a picture's pixels through a memory DC.
class PictureReader {
public:
    // The previous object is kept because a DC should get it back before it is deleted. GDI lets a
    // bitmap be selected into only one DC at a time, so a picture should have one reader at a
    // time.
    explicit PictureReader(const Picture& p) : dc_(CreateCompatibleDC(0)), old_(SelectObject(dc_, p->Handle())) {}
    // Selecting the old object first frees the picture's bitmap; deleting the DC with it still
    // selected would leave the order GDI asks for.
    ~PictureReader() {
        SelectObject(dc_, old_);
        DeleteDC(dc_);
    }
    COLORREF at(int x, int y) const { return GetPixel(dc_, x, y); }

private:
    // Declared before old_, whose initialiser already uses this DC.
    HDC dc_;
    HGDIOBJ old_;
};

class PictureFileTest : public RuntimeTest {
protected:
    // A picture in the screen's format, drawn pixel by pixel.
    Picture drawnPicture(int width, int height) {
        const HDC screen = GetDC(0);
        // Made from the screen DC on purpose: a new memory DC holds a 1 by 1 monochrome bitmap,
        // and a bitmap compatible with it would lose the colours.
        const HBITMAP bm = CreateCompatibleBitmap(screen, width, height);
        ReleaseDC(0, screen);
        const HDC dc = CreateCompatibleDC(0);
        const HGDIOBJ old = SelectObject(dc, bm);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) SetPixel(dc, x, y, pattern(x, y));
        // Takes the bitmap out of the DC before it is handed on, so that another DC can select it.
        SelectObject(dc, old);
        DeleteDC(dc);
        return std::make_shared<runtime::PictureObject>(bm, true);
    }
    std::vector<std::uint8_t> assetBytes(const char* name) { return hostBytes(fs::path(FOLIVEX_ASSETS_DIR) / name); }
    // The stream is a temporary, so the file is flushed and closed when the statement ends and the
    // next line can load it. Opening truncates, so a shorter file leaves nothing of a longer one
    // before it.
    void writeHost(const char* name, const std::vector<std::uint8_t>& bytes) {
        std::ofstream(dir / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
};

TEST_F(PictureFileTest, SavePictureWritesA24BitBottomUpBitmap) {
    // 300000 bytes is longer than the 230454 that are saved, so a leftover tail would show in the
    // size check.
    dir.write("B10000.jpg", std::string(300000, 'j'));  // replaced, not appended to
    const Picture picture = drawnPicture(320, 240);
    runtime::SavePicture(picture, u"C:\\Work\\B10000.jpg");

    const std::vector<std::uint8_t> f = hostBytes(dir / "B10000.jpg");
    ASSERT_EQ(f.size(), 230454u);
    EXPECT_EQ(f[0], 'B');
    EXPECT_EQ(f[1], 'M');
    EXPECT_EQ(get32(f, 2), 230454u);  // file size
    EXPECT_EQ(get32(f, 10), 54u);     // pixels right after the two headers
    EXPECT_EQ(get32(f, 14), 40u);     // info header size
    EXPECT_EQ(get32(f, 18), 320u);    // width
    EXPECT_EQ(get32(f, 22), 240u);    // height, positive: bottom-up
    EXPECT_EQ(get16(f, 26), 1u);      // planes
    EXPECT_EQ(get16(f, 28), 24u);     // bits a pixel
    EXPECT_EQ(get32(f, 30), 0u);      // uncompressed
    int wrong = 0;
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x) {
            // The file starts with the bottom row. The top right pixel (319, 0) lies at 54 + 239 *
            // 960 + 957 = 230451, which makes it the last three bytes of the file.
            const std::size_t at = 54 + static_cast<std::size_t>(239 - y) * 960 + static_cast<std::size_t>(x) * 3;
            const COLORREF want = pattern(x, y);
            // Bitmap files store a pixel as blue, green, red.
            if (f[at] != GetBValue(want) || f[at + 1] != GetGValue(want) || f[at + 2] != GetRValue(want)) ++wrong;
        }
    EXPECT_EQ(wrong, 0) << "pixels that differ from the picture";
}

TEST_F(PictureFileTest, SavePicturePadsRowsToFourBytes) {
    runtime::SavePicture(drawnPicture(5, 3), u"C:\\Work\\small.bmp");
    const std::vector<std::uint8_t> f = hostBytes(dir / "small.bmp");
    // Five pixels take 15 bytes, padded to 16, so three rows make 48 and the file 102.
    ASSERT_EQ(f.size(), 54u + 3 * 16);
    for (int row = 0; row < 3; ++row) {
        const std::size_t at = 54 + static_cast<std::size_t>(row) * 16;
        EXPECT_EQ(f[at + 15], 0);  // the padding byte
        // Row 0 in the file is row 2 of the picture. Column 4 is the last one, at bytes 12 to 14,
        // right before the padding.
        const COLORREF want = pattern(4, 2 - row);
        EXPECT_EQ(f[at + 12], GetBValue(want));
        EXPECT_EQ(f[at + 13], GetGValue(want));
        EXPECT_EQ(f[at + 14], GetRValue(want));
    }
}

TEST_F(PictureFileTest, LoadPictureReadsTheBitmapFormsItMeets) {
    const std::vector<COLORREF> palette{RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255), RGB(12, 34, 56)};
    struct Case {
        const char* name;
        BmpLayout layout;
        // The expected colour at a position. It is kept apart from the layout because the 8-bit
        // layout yields palette indexes, not colours.
        std::function<COLORREF(int, int)> want;
        // A 32-bit file gives a picture in the screen's format; the others
        // keep their colours in 24 bits.
        WORD bitsPerPixel;
    };
    // Cycles through the four palette entries and shifts by two on each row: (3, 2) gives 7 % 4 =
    // 3, so RGB(12, 34, 56).
    const auto indexAt = [](int x, int y) { return static_cast<std::uint32_t>((x + 2 * y) % 4); };
    const Case cases[] = {
        {"24-bit bottom-up", BmpLayout{5, 3, 24, false, {}, pattern}, pattern, 24},
        {"24-bit top-down", BmpLayout{5, 3, 24, true, {}, pattern}, pattern, 24},
        {"32-bit", BmpLayout{7, 4, 32, false, {}, pattern}, pattern, 32},
        {"8-bit with a palette", BmpLayout{6, 5, 8, false, palette, indexAt},
         [&](int x, int y) { return palette[indexAt(x, y)]; }, 24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::uint8_t> bytes = makeBmp(c.layout);
        // Runs the same checks on both ways in, from memory and from a file. The lambda is called
        // on the spot so that the file is written before it is loaded; it is written as in.bmp and
        // asked for as IN.BMP, so the lookup must also ignore case.
        for (const Picture& p : {runtime::LoadPictureData(bytes), [&] {
                                     writeHost("in.bmp", bytes);
                                     return runtime::LoadPicture(u"C:\\Work\\IN.BMP");
                                 }()}) {
            ASSERT_TRUE(p);
            EXPECT_EQ(p->width(), c.layout.width);
            EXPECT_EQ(p->height(), c.layout.height);
            BITMAP bm{};
            // The picture interface used here gives only size and handle, so the colour depth is
            // asked of GDI.
            GetObjectA(p->Handle(), sizeof bm, &bm);
            EXPECT_EQ(bm.bmBitsPixel, c.bitsPerPixel);
            PictureReader r(p);
            for (int y = 0; y < c.layout.height; ++y)
                for (int x = 0; x < c.layout.width; ++x) EXPECT_EQ(r.at(x, y), c.want(x, y)) << x << "," << y;
        }
    }
}

TEST_F(PictureFileTest, ABitmapFileWithBytesPastItsRowsLoadsAsWithout) {
    std::vector<std::uint8_t> bytes = makeBmp(BmpLayout{5, 3, 24, false, {}, pattern});
    // Three bytes after the last row, more than the headers account for, must neither fail the
    // load nor shift the pixels.
    bytes.insert(bytes.end(), {1, 2, 3});
    writeHost("longer.bmp", bytes);
    const Picture p = runtime::LoadPicture(u"C:\\Work\\longer.bmp");
    ASSERT_EQ(p->width(), 5);
    ASSERT_EQ(p->height(), 3);
    PictureReader r(p);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) EXPECT_EQ(r.at(x, y), pattern(x, y)) << x << "," << y;
}

TEST_F(PictureFileTest, WhatSavePictureWritesLoadsBackUnchanged) {
    // An odd width brings padding into the round trip: 33 * 3 = 99 bytes, stored as 100 a row.
    runtime::SavePicture(drawnPicture(33, 17), u"C:\\Work\\round.bmp");
    const Picture back = runtime::LoadPicture(u"C:\\Work\\round.bmp");
    ASSERT_EQ(back->width(), 33);
    ASSERT_EQ(back->height(), 17);
    PictureReader r(back);
    for (int y = 0; y < 17; ++y)
        for (int x = 0; x < 33; ++x) EXPECT_EQ(r.at(x, y), pattern(x, y));
}

TEST_F(PictureFileTest, TheContentDecidesNotTheName) {
    // A bitmap stored under a .jpg name, as every page is before its conversion.
    writeHost("B10000.jpg", makeBmp(BmpLayout{4, 4, 24, false, {}, pattern}));
    const Picture bmp = runtime::LoadPicture(u"C:\\Work\\B10000.jpg");
    EXPECT_EQ(bmp->width(), 4);
    EXPECT_EQ(PictureReader(bmp).at(3, 2), pattern(3, 2));

    // A JPEG stored under a .bmp name.
    writeHost("canvas.bmp", assetBytes("canvas.jpg"));
    const Picture jpeg = runtime::LoadPicture(u"C:\\Work\\canvas.bmp");
    EXPECT_EQ(jpeg->width(), 320);
    EXPECT_EQ(jpeg->height(), 240);
    // JPEG is lossy, so there is no formula for the expected colours. The same bytes loaded from
    // memory serve as the reference, compared at sample points.
    const Picture same = runtime::LoadPictureData(assetBytes("canvas.jpg"));
    PictureReader a(jpeg), b(same);
    for (int y = 0; y < 240; y += 17)
        for (int x = 0; x < 320; x += 13) EXPECT_EQ(a.at(x, y), b.at(x, y));
}

TEST_F(PictureFileTest, GarbageIsAnInvalidPicture) {
    // A valid 4 by 4 bitmap of 54 + 48 = 102 bytes. The variants below change one thing each, so a
    // refusal can be put down to that change; the one cut short has 97 bytes and an incomplete
    // last row.
    const std::vector<std::uint8_t> valid = makeBmp(BmpLayout{4, 4, 24, false, {}, pattern});
    std::vector<std::uint8_t> rle = valid;
    rle[30] = 1;  // compressed
    std::vector<std::uint8_t> bits16 = valid;
    // Byte 28 is the low byte of the bits-per-pixel field, which SavePicture fills with 24.
    bits16[28] = 16;
    std::vector<std::uint8_t> jpegHead{0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F', 0, 1, 2, 3, 4};
    const std::vector<std::uint8_t> jpeg = assetBytes("canvas.jpg");
    std::vector<std::uint8_t> jpegNoHeader(jpeg.begin(), jpeg.begin() + 40);
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
    };
    const Case cases[] = {
        {"empty", {}},
        {"text", {'h', 'e', 'l', 'l', 'o'}},
        {"PNG", {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 0}},
        {"BM alone", {'B', 'M'}},
        {"bitmap cut short", std::vector<std::uint8_t>(valid.begin(), valid.end() - 5)},
        {"compressed bitmap", rle},
        {"16-bit bitmap", bits16},
        {"JPEG markers and junk", jpegHead},
        {"JPEG cut inside its header", jpegNoHeader},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // errorOf gives 0 when nothing is raised, so a load that wrongly succeeds fails here too.
        EXPECT_EQ(errorOf([&] { runtime::LoadPictureData(c.bytes); }), 481);
        writeHost("bad.jpg", c.bytes);
        EXPECT_EQ(errorOf([&] { runtime::LoadPicture(u"C:\\Work\\bad.jpg"); }), 481);
    }
}

TEST_F(PictureFileTest, AMissingFileIsNotFound) {
    // A missing file in a folder that exists gives 53; a missing folder on the way gives 76.
    EXPECT_EQ(errorOf([] { runtime::LoadPicture(u"C:\\Work\\missing.bmp"); }), 53);
    EXPECT_EQ(errorOf([] { runtime::LoadPicture(u"C:\\Work\\nowhere\\missing.bmp"); }), 76);
}

}  // namespace
}  // namespace runtimetest
