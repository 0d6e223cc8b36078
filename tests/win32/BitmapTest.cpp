// Memory DCs, the bitmaps selected into them, DIB sections and GetObjectA.
#include <climits>
#include <cstring>

#include "platform/win32/ObjectTable.h"
#include "platform/win32/gdi32.h"
#include "platform/win32/user32.h"
#include "tests/win32/MachineTest.h"

namespace win32test {
namespace {

using win32::ObjectKind;

// Lays out an uncompressed one-plane header for CreateDIBSection. The size and depth go in
// unchecked, so the refusal test can pass zero, negative or huge values through it, and the braces
// leave the remaining fields at zero.
BITMAPINFO dibHeader(LONG width, LONG height, WORD bitCount = 24) {
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = width;
    bi.bmiHeader.biHeight = height;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = bitCount;
    bi.bmiHeader.biCompression = BI_RGB;
    return bi;
}

// Asks for 24 bytes, the smallest size that GetObjectA accepts for a bitmap in these tests. The
// check is an EXPECT because ASSERT cannot be used in a function that returns a value. After a
// refused call the test has failed, but the caller still gets a zeroed record.
BITMAP describe(HGDIOBJ bitmap) {
    BITMAP bm{};
    EXPECT_EQ(GetObjectA(bitmap, 24, &bm), 24);
    return bm;
}

class BitmapTest : public MachineTest {};

TEST_F(BitmapTest, ANewMemoryDCHoldsTheOneByOneMonochromeBitmap) {
    const HDC dc = CreateCompatibleDC(0);
    ASSERT_NE(dc, 0u);
    const HBITMAP mine = CreateBitmap(8, 8, 1, 32, nullptr);
    // A DC's current bitmap is learnt by selecting another one, since SelectObject returns the
    // handle it displaces.
    const HGDIOBJ displaced = SelectObject(dc, mine);
    ASSERT_NE(displaced, 0u);
    const BITMAP bm = describe(displaced);
    EXPECT_EQ(bm.bmWidth, 1);
    EXPECT_EQ(bm.bmHeight, 1);
    EXPECT_EQ(bm.bmBitsPixel, 1);
    EXPECT_EQ(bm.bmPlanes, 1);
    // Every new memory DC starts with the same one.
    const HDC other = CreateCompatibleDC(0);
    const HBITMAP second = CreateBitmap(8, 8, 1, 32, nullptr);
    // Getting the same handle back from a second DC shows that the stock bitmap is shared. It is
    // exempt from the one-DC-at-a-time rule that binds ordinary bitmaps.
    EXPECT_EQ(SelectObject(other, second), displaced);
    // The stock bitmap has to go back first, because DeleteObject refuses a bitmap that is still
    // selected and the checks below expect success.
    SelectObject(dc, displaced);
    SelectObject(other, displaced);
    EXPECT_TRUE(DeleteObject(mine));
    EXPECT_TRUE(DeleteObject(second));
    EXPECT_TRUE(DeleteDC(dc));
    EXPECT_TRUE(DeleteDC(other));
}

TEST_F(BitmapTest, SelectObjectReturnsTheDisplacedBitmap) {
    const HDC dc = CreateCompatibleDC(0);
    const HBITMAP a = CreateBitmap(2, 2, 1, 32, nullptr);
    const HBITMAP b = CreateBitmap(3, 3, 1, 32, nullptr);
    const HGDIOBJ stock = SelectObject(dc, a);
    // The handles form a chain: a displaced the stock bitmap, b displaces a, and the stock bitmap
    // displaces b. At the end neither a nor b is selected, so both can be deleted.
    EXPECT_EQ(SelectObject(dc, b), a);
    EXPECT_EQ(SelectObject(dc, stock), b);
    EXPECT_TRUE(DeleteObject(a));
    EXPECT_TRUE(DeleteObject(b));
    DeleteDC(dc);
}

TEST_F(BitmapTest, ABitmapIsSelectedIntoOneDCAtATime) {
    const HDC first = CreateCompatibleDC(0);
    const HDC second = CreateCompatibleDC(0);
    const HBITMAP shared = CreateBitmap(4, 4, 1, 32, nullptr);
    const HGDIOBJ stock = SelectObject(first, shared);
    ASSERT_NE(stock, 0u);
    // The bitmap is still held by the first DC, so the selection is refused, and the refusal shows
    // as a 0 return.
    EXPECT_EQ(SelectObject(second, shared), 0u);
    // The refused DC keeps what it had: its stock bitmap, 1 × 1.
    const HBITMAP probe = CreateBitmap(1, 1, 1, 32, nullptr);
    // A separate probe is needed to read what the second DC holds, because selecting the shared
    // bitmap would only be refused again.
    EXPECT_EQ(SelectObject(second, probe), stock);
    SelectObject(second, stock);
    DeleteObject(probe);

    // Once the first DC lets go (select back, or delete it) the bitmap is free.
    EXPECT_TRUE(DeleteDC(first));
    // This is the call that returned 0 above. Deleting the first DC, without selecting the stock
    // bitmap back into it, is enough to release the bitmap.
    EXPECT_EQ(SelectObject(second, shared), stock);
    SelectObject(second, stock);
    EXPECT_TRUE(DeleteObject(shared));
    DeleteDC(second);
}

TEST_F(BitmapTest, ASelectedBitmapCannotBeDeleted) {
    const HDC dc = CreateCompatibleDC(0);
    const HBITMAP b = CreateBitmap(4, 4, 1, 32, nullptr);
    const HGDIOBJ stock = SelectObject(dc, b);
    EXPECT_FALSE(DeleteObject(b));
    // Still alive and still selected: drawing through the DC reaches it.
    EXPECT_EQ(describe(b).bmWidth, 4);
    // Pixel (3, 3) is the last one of the 4 × 4 bitmap, and SetPixel returns the colour it stored,
    // so an exact match shows that the 32-bit pixels are still there.
    EXPECT_EQ(SetPixel(dc, 3, 3, RGB(9, 8, 7)), RGB(9, 8, 7));
    SelectObject(dc, stock);
    EXPECT_TRUE(DeleteObject(b));
    BITMAP bm{};
    // Once the bitmap is really deleted its handle describes nothing, and GetObjectA returns 0.
    EXPECT_EQ(GetObjectA(b, 24, &bm), 0);
    DeleteDC(dc);
    // The stock bitmap is counted in the machine's object table as well, so a run without leaks
    // ends at one bitmap and not at zero.
    EXPECT_EQ(machine.objects().count(ObjectKind::Bitmap), 1u) << "only the stock bitmap should remain";
}

TEST_F(BitmapTest, CompatibleBitmapsTakeTheFormatOfTheirDC) {
    const HDC screen = GetDC(0);
    const HBITMAP colour = CreateCompatibleBitmap(screen, 30, 20);
    ASSERT_NE(colour, 0u);
    BITMAP bm = describe(colour);
    EXPECT_EQ(bm.bmWidth, 30);
    EXPECT_EQ(bm.bmHeight, 20);
    EXPECT_EQ(bm.bmBitsPixel, 32);

    // A fresh memory DC holds a monochrome bitmap, so its compatible bitmaps are monochrome.
    const HDC mem = CreateCompatibleDC(screen);
    // The memory DC was made from the 32-bit screen, yet its selected bitmap decides the format,
    // not the DC it was copied from.
    const HBITMAP mono = CreateCompatibleBitmap(mem, 30, 20);
    ASSERT_NE(mono, 0u);
    bm = describe(mono);
    EXPECT_EQ(bm.bmWidth, 30);
    EXPECT_EQ(bm.bmHeight, 20);
    EXPECT_EQ(bm.bmBitsPixel, 1);

    // With a colour bitmap selected, it makes colour ones.
    const HGDIOBJ stock = SelectObject(mem, colour);
    const HBITMAP colourToo = CreateCompatibleBitmap(mem, 5, 5);
    EXPECT_EQ(describe(colourToo).bmBitsPixel, 32);

    // The colour bitmap must leave the DC before it is deleted. The results of the deletions here
    // are not checked.
    SelectObject(mem, stock);
    DeleteObject(colour);
    DeleteObject(mono);
    DeleteObject(colourToo);
    DeleteDC(mem);
    ReleaseDC(0, screen);
}

TEST_F(BitmapTest, GetObjectAFillsTheBitmapRecordOnlyWhenGivenRoomForIt) {
    const HBITMAP b = CreateBitmap(17, 9, 1, 32, nullptr);
    BITMAP bm{};
    EXPECT_EQ(GetObjectA(b, 24, &bm), 24);
    EXPECT_EQ(bm.bmWidth, 17);
    EXPECT_EQ(bm.bmHeight, 9);
    EXPECT_EQ(bm.bmBitsPixel, 32);
    EXPECT_EQ(bm.bmPlanes, 1);

    // The sizes run from one byte short down to nothing. A short buffer is refused outright and
    // not filled in part.
    for (int size : {23, 20, 16, 4, 0}) {
        SCOPED_TRACE(size);
        BITMAP small{};
        // No real bitmap has a negative width, so any write by the refused call would replace this
        // marker.
        small.bmWidth = -7;
        EXPECT_EQ(GetObjectA(b, size, &small), 0);
        EXPECT_EQ(small.bmWidth, -7) << "a refused call must not write";
    }
    DeleteObject(b);
}

TEST_F(BitmapTest, DibSectionIsBottomUp24BitMemoryThatBitBltReads) {
    constexpr int kW = 5, kH = 3;
    const BITMAPINFO bi = dibHeader(kW, kH);
    void* bits = nullptr;
    // The memory behind bits belongs to the section and goes with it, so every access through the
    // pointer has to come before the final DeleteObject.
    const HBITMAP dib = CreateDIBSection(0, &bi, DIB_RGB_COLORS, &bits, 0, 0);
    ASSERT_NE(dib, 0u);
    ASSERT_NE(bits, nullptr);

    BITMAP bm = describe(dib);
    EXPECT_EQ(bm.bmWidth, kW);
    EXPECT_EQ(bm.bmHeight, kH);
    EXPECT_EQ(bm.bmBitsPixel, 24);
    EXPECT_EQ(bm.bmPlanes, 1);
    BITMAP full{};
    // The whole record is requested here because bmBits, a host pointer at its end, is checked as
    // well.
    ASSERT_EQ(GetObjectA(dib, sizeof full, &full), static_cast<int>(sizeof full));
    EXPECT_EQ(full.bmBits, bits);
    EXPECT_EQ(full.bmWidthBytes, 16);  // 5 × 3 bytes raised to a multiple of 4

    // Memory row r, pixel x: blue, green, red = r * 40 + x, 100 + x, 200 + r.
    constexpr int kStride = 16;
    auto* mem = static_cast<std::uint8_t*>(bits);
    for (int r = 0; r < kH; ++r)
        for (int x = 0; x < kW; ++x) {
            // For row 1, pixel 2 the offset is 1 * 16 + 2 * 3 = 22, and the bytes written are 42,
            // 102 and 201. Each row has 15 bytes of pixels and one of padding, so stepping by kW *
            // 3 would drift out of line from row 1 on.
            std::uint8_t* p = mem + r * kStride + x * 3;
            p[0] = static_cast<std::uint8_t>(r * 40 + x);
            p[1] = static_cast<std::uint8_t>(100 + x);
            p[2] = static_cast<std::uint8_t>(200 + r);
        }

    const HDC dibDC = CreateCompatibleDC(0);
    const HGDIOBJ stock = SelectObject(dibDC, dib);
    const HDC screen = GetDC(0);
    ASSERT_TRUE(BitBlt(screen, 100, 100, kW, kH, dibDC, 0, 0, SRCCOPY));
    for (int r = 0; r < kH; ++r)
        for (int x = 0; x < kW; ++x) {
            SCOPED_TRACE(::testing::Message() << "memory row " << r << " x " << x);
            // Memory row 0 is the picture's bottom row.
            const int y = kH - 1 - r;
            // RGB takes red first while the memory holds blue first, so the three terms appear in
            // reverse order. Memory row 0 is expected at y = 2, which is 102 on the screen.
            const COLORREF want = RGB(200 + r, 100 + x, r * 40 + x);
            EXPECT_EQ(GetPixel(screen, 100 + x, 100 + y), want);
            // The DC's own coordinates also run from the top down, so reading the section directly
            // must agree with the copy on the screen.
            EXPECT_EQ(GetPixel(dibDC, x, y), want);
        }

    // And the other way: what BitBlt writes into the section lands in its memory.
    SetPixel(screen, 0, 0, RGB(0x11, 0x22, 0x33));
    ASSERT_TRUE(BitBlt(dibDC, 4, 0, 1, 1, screen, 0, 0, SRCCOPY));  // picture top row = memory row 2
    // Row 2, pixel 4 lies at byte 2 * 16 + 4 * 3 = 44. The blue value 0x33 comes first there.
    const std::uint8_t* p = mem + 2 * kStride + 4 * 3;
    EXPECT_EQ(p[0], 0x33);
    EXPECT_EQ(p[1], 0x22);
    EXPECT_EQ(p[2], 0x11);

    ReleaseDC(0, screen);
    SelectObject(dibDC, stock);
    DeleteDC(dibDC);
    EXPECT_TRUE(DeleteObject(dib));
}

TEST_F(BitmapTest, DibSectionRefusesWhatItCannotHold) {
    struct Case {
        const char* name;
        LONG width, height;
        WORD bitCount;
    };
    // The cases cover unsupported depths, then sizes that are not positive, then sizes too large.
    // A row one pixel wide takes 4 bytes, so 536870912 rows make exactly 2^31. Rows of 32768
    // pixels take 98304 bytes, and 21846 of them make 2147549184, just past 2^31 - 1. The 65536
    // square needs 3 * 2^32 bytes, which would wrap to 0 in 32-bit arithmetic and look small.
    const Case cases[] = {
        {"32 bits a pixel", 4, 4, 32},
        {"8 bits a pixel", 4, 4, 8},
        {"1 bit a pixel", 4, 4, 1},
        {"16 bits a pixel", 4, 4, 16},
        {"width 0", 0, 4, 24},
        {"height 0", 4, 0, 24},
        {"negative width", -4, 4, 24},
        {"negative height", 4, -4, 24},
        {"2^31 bytes, one pixel wide", 1, 536870912, 24},
        {"2^31 - 1 exceeded by wide rows", 32768, 21846, 24},
        {"widest rows", INT_MAX, 1, 24},
        {"largest both ways", INT_MAX, INT_MAX, 24},
        {"65536 square", 65536, 65536, 24},
    };
    // The count is compared with this starting value, so the test does not depend on which bitmaps
    // the machine already holds.
    const std::size_t before = machine.objects().count(ObjectKind::Bitmap);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const BITMAPINFO bi = dibHeader(c.width, c.height, c.bitCount);
        // The pointer starts out non-null, so finding null afterwards shows that the refused call
        // cleared it.
        int sentinel = 0;
        void* bits = &sentinel;
        EXPECT_EQ(CreateDIBSection(0, &bi, DIB_RGB_COLORS, &bits, 0, 0), 0u);
        EXPECT_EQ(bits, nullptr);
    }
    // A refused call must not leave a half-made bitmap in the object table.
    EXPECT_EQ(machine.objects().count(ObjectKind::Bitmap), before);

    // A size that fits is made.
    const BITMAPINFO ok = dibHeader(1, 1);
    void* bits = nullptr;
    const HBITMAP one = CreateDIBSection(0, &ok, DIB_RGB_COLORS, &bits, 0, 0);
    EXPECT_NE(one, 0u);
    EXPECT_NE(bits, nullptr);
    DeleteObject(one);
}

}  // namespace
}  // namespace win32test
