// Copies between the buffer and other surfaces: pixels are compared, not
// only sizes, and every DC the copies make is gone afterwards.
#include <cstring>
#include <span>
#include <vector>

#include "platform/runtime/Error.h"
#include "platform/win32/gdi/GdiObjects.h"
#include "platform/win32/gdi32.h"
#include "platform/win32/user32.h"
#include "tests/dib/DibTestSupport.h"

namespace dibtest {
namespace {

using dib::cDIBSection;

// The picture's pixels in the buffer's layout, read back through the machine.
std::vector<std::uint8_t> pictureBytes(const runtime::Picture& picture) {
    // The size comes from the bitmap itself, so a picture of the wrong size gives a result of
    // another length and the comparison fails.
    BITMAP description{};
    GetObjectA(picture->Handle(), static_cast<int>(sizeof description), &description);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = description.bmWidth;
    // A positive height asks for the bottom row first, the same order as the buffer and the
    // pattern bytes.
    info.bmiHeader.biHeight = description.bmHeight;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    const std::size_t stride = (static_cast<std::size_t>(description.bmWidth) * 3 + 3) & ~std::size_t{3};
    std::vector<std::uint8_t> bytes(stride * static_cast<std::size_t>(description.bmHeight));
    const HDC screen = GetDC(0);
    GetDIBits(screen, picture->Handle(), 0, static_cast<UINT>(description.bmHeight), bytes.data(), &info,
              DIB_RGB_COLORS);
    ReleaseDC(0, screen);
    return bytes;
}

// Only the pixel bytes of each row; the spare bytes at a row's end belong to no pixel.
void expectPixelsEqual(const cDIBSection& dib, const std::vector<std::uint8_t>& expected) {
    const auto stride = static_cast<std::size_t>(dib.BytesPerScanLine());
    const auto used = static_cast<std::size_t>(dib.Width()) * 3;
    // The lengths must agree before the rows are compared, or memcmp could read past the end of
    // the expected bytes. A failed ASSERT leaves only this helper, and the calling test goes on.
    ASSERT_EQ(expected.size(), stride * static_cast<std::size_t>(dib.Height()));
    for (int r = 0; r < dib.Height(); ++r) {
        const std::size_t at = static_cast<std::size_t>(r) * stride;
        ASSERT_EQ(std::memcmp(dib.DIBSectionBitsPtr() + at, expected.data() + at, used), 0) << "memory row " << r;
    }
}

void fillBuffer(cDIBSection& dib, std::uint8_t value) {
    std::memset(dib.DIBSectionBitsPtr(), value,
                static_cast<std::size_t>(dib.BytesPerScanLine()) * static_cast<std::size_t>(dib.Height()));
}

using CreateFromPictureTest = DibTest;

TEST_F(CreateFromPictureTest, CopiesEveryPixelOfA320x240Picture) {
    const runtime::Picture picture = makePicture(320, 240, 1);
    const std::vector<std::uint8_t> before = pictureBytes(picture);
    // Shows that the picture really holds the pattern, so a later mismatch points to the copy and
    // not to the test data.
    ASSERT_EQ(before, patternBytes(320, 240, 1));
    // Counted once the picture exists but before the buffer does, so the buffer's own DC and
    // section account for the one extra of each below.
    const std::size_t dcs = dcCount();
    const std::size_t bitmaps = bitmapCount();

    cDIBSection dib;
    dib.CreateFromPicture(picture);
    ASSERT_NE(dib.hDib(), 0u);
    EXPECT_EQ(dib.Width(), 320);
    EXPECT_EQ(dib.Height(), 240);
    expectPixelsEqual(dib, before);
    // Opposite corners are checked against the formula as well, which would show a picture that
    // was turned upside down.
    EXPECT_EQ(bufferPixel(dib, 0, 0), patternPixel(0, 0, 1));
    EXPECT_EQ(bufferPixel(dib, 319, 239), patternPixel(319, 239, 1));

    // The temporary and screen DCs are gone; the picture is as it was and free to be selected again.
    EXPECT_EQ(dcCount(), dcs + 1);
    EXPECT_EQ(bitmapCount(), bitmaps + 1);
    EXPECT_EQ(pictureBytes(picture), before);
    // A bitmap can be selected into only one DC at a time. If the copy left it selected, the next
    // user of the picture could not select it.
    const auto* bitmap = machine().objects().get<win32::Bitmap>(picture->Handle());
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->selectedInto, 0u);
}

TEST_F(CreateFromPictureTest, RebuildsACreatedBufferAtThePicturesSize) {
    // This picture comes from bitmap file bytes instead of a screen bitmap, so the copy is tried
    // with a loaded picture too.
    const std::vector<std::uint8_t> file = encodeBmp(64, 48, 2);
    const runtime::Picture picture = runtime::LoadPictureData(std::span<const unsigned char>(file));
    cDIBSection dib;
    ASSERT_EQ(dib.Create(50, 20), runtime::True);
    // The handles are noted before the rebuild so that the old DC and section can be looked up
    // afterwards.
    const HDC oldDC = dib.hdc();
    const HBITMAP oldDib = dib.hDib();
    // The buffer already owns a DC and a section here, so replacing them must leave both counts
    // unchanged.
    const std::size_t dcs = dcCount();
    const std::size_t bitmaps = bitmapCount();

    dib.CreateFromPicture(picture);
    EXPECT_FALSE(exists(oldDC));
    EXPECT_FALSE(exists(oldDib));
    EXPECT_EQ(dib.Width(), 64);
    EXPECT_EQ(dib.Height(), 48);
    // 64 pixels take 192 bytes, already a multiple of 4, so the rows have no padding.
    EXPECT_EQ(dib.BytesPerScanLine(), 192);
    expectPixelsEqual(dib, patternBytes(64, 48, 2));
    EXPECT_EQ(dcCount(), dcs);
    EXPECT_EQ(bitmapCount(), bitmaps);
}

TEST_F(CreateFromPictureTest, SamePictureTwiceOnOneInstanceLeavesOneDcAndOneSection) {
    // Both pictures have the same size but different seeds. A second call that kept the old pixels
    // because the size matched would fail the comparison.
    const runtime::Picture first = makePicture(33, 17, 3);
    const runtime::Picture second = makePicture(33, 17, 4);
    const std::size_t dcs = dcCount();
    const std::size_t bitmaps = bitmapCount();
    cDIBSection dib;
    dib.CreateFromPicture(first);
    dib.CreateFromPicture(second);
    expectPixelsEqual(dib, patternBytes(33, 17, 4));
    EXPECT_EQ(dcCount(), dcs + 1);
    EXPECT_EQ(bitmapCount(), bitmaps + 1);
}

TEST_F(CreateFromPictureTest, NullPictureRaisesErrorNinetyOneBeforeTheBufferIsTouched) {
    cDIBSection dib;
    ASSERT_EQ(dib.Create(8, 4), runtime::True);
    // A known value in every byte lets the last check show that the pixels survived the error.
    fillBuffer(dib, 0x5A);
    const HDC dc = dib.hdc();
    const HBITMAP section = dib.hDib();
    const std::size_t dcs = dcCount();

    try {
        dib.CreateFromPicture(runtime::Picture{});
        // Reached only if the call returns normally, so a missing error fails the test instead of
        // passing unnoticed.
        ADD_FAILURE() << "no error raised";
    } catch (const runtime::RuntimeError& e) {
        EXPECT_EQ(e.number(), runtime::err::kObjectNotSet);
        EXPECT_EQ(e.description(), runtime::errorText(runtime::err::kObjectNotSet));
    }
    // The same handles, size and pixel show that the picture was checked before the old buffer was
    // torn down.
    EXPECT_EQ(dib.hdc(), dc);
    EXPECT_EQ(dib.hDib(), section);
    EXPECT_EQ(dib.Width(), 8);
    EXPECT_EQ(dcCount(), dcs);
    EXPECT_EQ(bufferPixel(dib, 3, 2), (Bgr{0x5A, 0x5A, 0x5A}));
}

TEST_F(CreateFromPictureTest, PictureWithoutABitmapLeavesAnEmptyBuffer) {
    // The object exists but its bitmap handle is 0. Unlike a null picture this raises no error,
    // and the buffer ends up empty.
    const auto noBitmap = std::make_shared<runtime::PictureObject>(HBITMAP{0}, false);
    // Counted before Create, so the equal count at the end means that the DC of the 8 x 4 buffer
    // is gone as well.
    const std::size_t dcs = dcCount();
    cDIBSection dib;
    ASSERT_EQ(dib.Create(8, 4), runtime::True);
    dib.CreateFromPicture(noBitmap);
    EXPECT_EQ(dib.hDib(), 0u);
    EXPECT_EQ(dib.hdc(), 0u);
    EXPECT_EQ(dib.Width(), 0);
    EXPECT_EQ(dib.Height(), 0);
    EXPECT_EQ(dcCount(), dcs);
}

using LoadPictureBltTest = DibTest;

TEST_F(LoadPictureBltTest, NegativeSizesCopyTheBuffersSizeFromALargerSource) {
    const runtime::Picture source = makePicture(40, 30, 5);
    const HDC sourceDC = CreateCompatibleDC(0);
    // A blit reads from a DC, so the picture has to be selected into one first. The previous
    // object is kept to be put back.
    const HGDIOBJ previous = SelectObject(sourceDC, source->Handle());
    cDIBSection dib;
    ASSERT_EQ(dib.Create(10, 6), runtime::True);

    // No size is given, so the buffer's 10 x 6 applies. Its bottom right pixel (9, 5) must show
    // source pixel (14, 12).
    dib.LoadPictureBlt(sourceDC, 5, 7);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 10; ++x) ASSERT_EQ(bufferPixel(dib, x, y), patternPixel(5 + x, 7 + y, 5)) << x << "," << y;

    // The picture's bitmap is released from the DC before the DC is deleted, leaving it free for
    // other use.
    SelectObject(sourceDC, previous);
    DeleteDC(sourceDC);
}

TEST_F(LoadPictureBltTest, NegativeSizesAreTheBuffersEvenWhenTheSourceIsSmaller) {
    // WHITENESS reads no source, so the rectangle shows whole: the buffer's size.
    ScreenBitmap small(3, 2, RGB(0, 0, 0));
    cDIBSection dib;
    ASSERT_EQ(dib.Create(9, 5), runtime::True);
    // If the size came from the 3 x 2 source, most of the 9 x 5 buffer would stay unwhitened.
    dib.LoadPictureBlt(small.dc(), 1, 1, -1, -1, WHITENESS);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 9; ++x) ASSERT_EQ(bufferPixel(dib, x, y), (Bgr{255, 255, 255})) << x << "," << y;
}

TEST_F(LoadPictureBltTest, ExplicitSizeLandsAtTheTopLeftCorner) {
    const runtime::Picture source = makePicture(40, 30, 6);
    const HDC sourceDC = CreateCompatibleDC(0);
    const HGDIOBJ previous = SelectObject(sourceDC, source->Handle());
    cDIBSection dib;
    ASSERT_EQ(dib.Create(10, 6), runtime::True);
    fillBuffer(dib, 0x5A);

    dib.LoadPictureBlt(sourceDC, 20, 10, 4, 3);
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 10; ++x) {
            // Inside the 4 x 3 corner the offset is added, so (3, 2) shows source (23, 12). Pixel
            // (4, 0) is already outside and must keep the fill value.
            const Bgr expected = (x < 4 && y < 3) ? patternPixel(20 + x, 10 + y, 6) : Bgr{0x5A, 0x5A, 0x5A};
            ASSERT_EQ(bufferPixel(dib, x, y), expected) << x << "," << y;
        }
    }
    SelectObject(sourceDC, previous);
    DeleteDC(sourceDC);
}

TEST_F(LoadPictureBltTest, ZeroWidthOrHeightCopiesNothing) {
    struct Case {
        std::int32_t width;
        std::int32_t height;
    };
    // Zero must stay apart from a negative size, which stands for the buffer's own. The mixed
    // cases show that one zero side is enough to stop the copy, whatever the other side is.
    const Case cases[] = {{0, -1}, {-1, 0}, {0, 0}, {0, 6}};
    ScreenBitmap source(20, 20, RGB(1, 2, 3));
    cDIBSection dib;
    ASSERT_EQ(dib.Create(10, 6), runtime::True);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        // Filled again for each case so that pixels changed by one case cannot affect the next.
        fillBuffer(dib, 0x5A);
        dib.LoadPictureBlt(source.dc(), 0, 0, c.width, c.height);
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 10; ++x) ASSERT_EQ(bufferPixel(dib, x, y), (Bgr{0x5A, 0x5A, 0x5A})) << x << "," << y;
    }
}

using PaintPictureTest = DibTest;

TEST_F(PaintPictureTest, SourceOffsetWithNegativeSizesCopiesFromTheOffset) {
    const runtime::Picture picture = makePicture(8, 6, 7);
    cDIBSection dib;
    dib.CreateFromPicture(picture);
    ASSERT_NE(dib.hDib(), 0u);
    const COLORREF fill = RGB(9, 8, 7);
    ScreenBitmap target(20, 12, fill);

    // The arguments are the target position (3, 2), the two sizes and then the source offset (2,
    // 1).
    dib.PaintPicture(target.dc(), 3, 2, -1, -1, 2, 1);
    for (int y = 0; y < 12; ++y) {
        for (int x = 0; x < 20; ++x) {
            // Destination (x, y) shows buffer (x - 1, y - 1) where that lies inside the buffer.
            const int bx = x - 3 + 2;
            const int by = y - 2 + 1;
            // Starting at (2, 1) leaves 6 x 5 pixels of the 8 x 6 buffer, so the painted area
            // covers x 3 to 8 and y 2 to 6. The rest must keep the fill colour.
            const bool painted = x >= 3 && y >= 2 && bx < 8 && by < 6;
            const Bgr expected = painted ? patternPixel(bx, by, 7) : fromColorref(fill);
            ASSERT_EQ(target.pixel(x, y), expected) << x << "," << y;
        }
    }
}

TEST_F(PaintPictureTest, NegativeSizesAreTheFullBufferWhateverTheSourceOffset) {
    // DSTINVERT reads no source, so the whole destination rectangle shows.
    cDIBSection dib;
    ASSERT_EQ(dib.Create(8, 6), runtime::True);
    ScreenBitmap target(20, 12, RGB(0, 0, 0));
    dib.PaintPicture(target.dc(), 3, 2, -1, -1, 2, 1, DSTINVERT);
    for (int y = 0; y < 12; ++y) {
        for (int x = 0; x < 20; ++x) {
            // The rectangle is the full 8 x 6, x 3 to 10 and y 2 to 7. Taking the offset off the
            // size would give only 6 x 5.
            const bool inverted = x >= 3 && x < 11 && y >= 2 && y < 8;
            ASSERT_EQ(target.pixel(x, y), (inverted ? Bgr{255, 255, 255} : Bgr{0, 0, 0})) << x << "," << y;
        }
    }
}

TEST_F(PaintPictureTest, ZeroSizePaintsNothingAndAnEmptyBufferPaintsNothing) {
    cDIBSection dib;
    ScreenBitmap target(10, 10, RGB(4, 5, 6));
    dib.PaintPicture(target.dc());  // Empty: its side of the copy is DC 0
    ASSERT_EQ(dib.Create(4, 4), runtime::True);
    // BLACKNESS darkens every pixel it covers without needing a source, so even a strip one pixel
    // wide would show up. Each call has one zero side and one negative side.
    dib.PaintPicture(target.dc(), 0, 0, 0, -1, 0, 0, BLACKNESS);
    dib.PaintPicture(target.dc(), 0, 0, -1, 0, 0, 0, BLACKNESS);
    // RGB takes red first while Bgr lists blue first, so RGB(4, 5, 6) is compared as 6, 5, 4.
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) ASSERT_EQ(target.pixel(x, y), (Bgr{6, 5, 4})) << x << "," << y;
}

TEST_F(PaintPictureTest, PaintedPixelsMatchTheBufferExactly) {
    // 31 pixels take 93 bytes of a 96-byte row, so a wrong row length would shift the picture from
    // one row to the next.
    const runtime::Picture picture = makePicture(31, 9, 8);
    cDIBSection dib;
    dib.CreateFromPicture(picture);
    ScreenBitmap target(31, 9, RGB(0, 0, 0));
    // With only the target given, the whole buffer lands at the top left corner, so both sides
    // share the same coordinates.
    dib.PaintPicture(target.dc());
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 31; ++x) ASSERT_EQ(target.pixel(x, y), patternPixel(x, y, 8)) << x << "," << y;
}

}  // namespace
}  // namespace dibtest
