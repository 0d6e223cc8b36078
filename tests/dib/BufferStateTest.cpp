// The buffer's states: Empty and Created, the header, the row stride, and
// the GDI objects each state holds.
#include <cstring>
#include <limits>
#include <memory>

#include "platform/runtime/Error.h"
#include "platform/win32/gdi/GdiObjects.h"
#include "platform/win32/gdi32.h"
#include "tests/dib/DibTestSupport.h"

namespace dibtest {
namespace {

using dib::cDIBSection;

// The size is left out on purpose: a buffer can hold no objects and still record a width and
// height, as after ClearUp or a refused Create.
void expectEmptyHandles(const cDIBSection& dib) {
    EXPECT_EQ(dib.hdc(), 0u);
    EXPECT_EQ(dib.hDib(), 0u);
    EXPECT_EQ(dib.DIBSectionBitsPtr(), nullptr);
}

using BufferStateTest = DibTest;

TEST_F(BufferStateTest, NewInstanceIsAllZeroAndItsClearUpTouchesNoObject) {
    // An unrelated DC and bitmap, which a stray DeleteDC(0)/DeleteObject would not hit but a wrong handle might.
    const HDC otherDC = CreateCompatibleDC(0);
    const HBITMAP otherBitmap = CreateBitmap(2, 2, 1, 32, nullptr);
    // The counts are taken after the unrelated objects are made, so any later difference comes
    // from the buffer alone.
    const std::size_t dcs = dcCount();
    const std::size_t bitmaps = bitmapCount();

    cDIBSection dib;
    EXPECT_EQ(dib.Width(), 0);
    EXPECT_EQ(dib.Height(), 0);
    EXPECT_EQ(dib.BytesPerScanLine(), 0);
    expectEmptyHandles(dib);
    const BITMAPINFO zero{};
    // The whole structure is compared as bytes, so fields that have no getter are covered too.
    EXPECT_EQ(std::memcmp(&dib.header(), &zero, sizeof zero), 0);

    dib.ClearUp();
    EXPECT_EQ(dcCount(), dcs);
    EXPECT_EQ(bitmapCount(), bitmaps);
    EXPECT_TRUE(exists(otherDC));
    EXPECT_TRUE(exists(otherBitmap));
    EXPECT_EQ(std::memcmp(&dib.header(), &zero, sizeof zero), 0);
}

TEST_F(BufferStateTest, Create320x240FillsTheHeaderAndHoldsOneDcAndOneSection) {
    const std::size_t dcs = dcCount();
    const std::size_t bitmaps = bitmapCount();
    cDIBSection dib;
    ASSERT_EQ(dib.Create(320, 240), runtime::True);

    EXPECT_EQ(dib.Width(), 320);
    EXPECT_EQ(dib.Height(), 240);
    // 320 pixels of three bytes are 960 bytes, already a multiple of four, so no padding is added.
    // With 240 rows that makes the 230400 bytes expected for the image size below.
    EXPECT_EQ(dib.BytesPerScanLine(), 960);
    const BITMAPINFOHEADER& h = dib.header().bmiHeader;
    EXPECT_EQ(h.biSize, 40u);
    EXPECT_EQ(h.biPlanes, 1);
    EXPECT_EQ(h.biBitCount, 24);
    EXPECT_EQ(h.biCompression, BI_RGB);
    EXPECT_EQ(h.biSizeImage, 230400u);
    EXPECT_EQ(h.biXPelsPerMeter, 0);
    EXPECT_EQ(h.biYPelsPerMeter, 0);
    EXPECT_EQ(h.biClrUsed, 0u);
    EXPECT_EQ(h.biClrImportant, 0u);

    ASSERT_NE(dib.hdc(), 0u);
    ASSERT_NE(dib.hDib(), 0u);
    ASSERT_NE(dib.DIBSectionBitsPtr(), nullptr);
    // Exactly one more of each: a temporary DC or bitmap left over from Create would raise these
    // counts.
    EXPECT_EQ(dcCount(), dcs + 1);
    EXPECT_EQ(bitmapCount(), bitmaps + 1);

    // The section is selected into the buffer's own DC, and the pointer is its memory.
    const auto* dc = machine().objects().get<win32::DeviceContext>(dib.hdc());
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(dc->bitmap, dib.hDib());
    BITMAP description{};
    ASSERT_NE(GetObjectA(dib.hDib(), static_cast<int>(sizeof description), &description), 0);
    EXPECT_EQ(description.bmWidth, 320);
    EXPECT_EQ(description.bmHeight, 240);
    EXPECT_EQ(description.bmBitsPixel, 24);
    EXPECT_EQ(description.bmBits, dib.DIBSectionBitsPtr());
}

TEST_F(BufferStateTest, StrideIsThreeBytesAPixelRaisedToFour) {
    struct Case {
        std::int32_t width;
        std::int32_t stride;
    };
    // The widths cover each possible remainder. Width 5 needs 15 bytes and is raised to 16, width
    // 101 needs 303 and becomes 304, while width 4 needs exactly 12 and stays there.
    const Case cases[] = {{1, 4}, {2, 8}, {3, 12}, {4, 12}, {5, 16}, {101, 304}, {320, 960}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "width " << c.width);
        cDIBSection dib;
        ASSERT_EQ(dib.Create(c.width, 3), runtime::True);
        EXPECT_EQ(dib.BytesPerScanLine(), c.stride);
        // The buffer is three rows high, so width 5 gives 16 × 3 = 48 bytes: the padding counts
        // towards the image size.
        EXPECT_EQ(dib.header().bmiHeader.biSizeImage, static_cast<DWORD>(c.stride * 3));
        BITMAP description{};
        GetObjectA(dib.hDib(), static_cast<int>(sizeof description), &description);
        EXPECT_EQ(description.bmWidthBytes, c.stride) << "the machine's section disagrees with the header";
    }
}

TEST_F(BufferStateTest, OnePixelBufferHasFourByteRows) {
    cDIBSection dib;
    ASSERT_EQ(dib.Create(1, 1), runtime::True);
    EXPECT_EQ(dib.BytesPerScanLine(), 4);
    EXPECT_EQ(dib.header().bmiHeader.biSizeImage, 4u);
}

TEST_F(BufferStateTest, ClearUpReleasesBothObjectsKeepsTheSizeAndIsHarmlessTwice) {
    const std::size_t dcs = dcCount();
    const std::size_t bitmaps = bitmapCount();
    cDIBSection dib;
    ASSERT_EQ(dib.Create(320, 240), runtime::True);
    // The handles must be noted before ClearUp, which sets the buffer's own copies to 0; without
    // them nothing could be asked about the old objects.
    const HDC oldDC = dib.hdc();
    const HBITMAP oldDib = dib.hDib();

    dib.ClearUp();
    expectEmptyHandles(dib);
    // The section was put out of the DC before deletion, or the machine would have refused to delete it.
    EXPECT_FALSE(exists(oldDib));
    EXPECT_FALSE(exists(oldDC));
    EXPECT_EQ(dcCount(), dcs);
    EXPECT_EQ(bitmapCount(), bitmaps);
    // Width, height and stride come from the header, which ClearUp leaves alone. Other code can
    // therefore still read the size of an image that is gone.
    EXPECT_EQ(dib.Width(), 320);
    EXPECT_EQ(dib.Height(), 240);
    EXPECT_EQ(dib.BytesPerScanLine(), 960);

    // This DC is made between the two calls. If ClearUp kept its old handle values, the second
    // call might delete something created since; the count below is one higher because of this DC.
    const HDC unrelated = CreateCompatibleDC(0);
    dib.ClearUp();
    expectEmptyHandles(dib);
    EXPECT_TRUE(exists(unrelated));
    EXPECT_EQ(dcCount(), dcs + 1);
    EXPECT_EQ(bitmapCount(), bitmaps);
}

TEST_F(BufferStateTest, CreateAgainReleasesTheOldImageFirst) {
    const std::size_t dcs = dcCount();
    const std::size_t bitmaps = bitmapCount();
    cDIBSection dib;
    ASSERT_EQ(dib.Create(10, 10), runtime::True);
    // The old handles are noted here because the second Create overwrites them in the buffer.
    const HDC oldDC = dib.hdc();
    const HBITMAP oldDib = dib.hDib();

    ASSERT_EQ(dib.Create(20, 5), runtime::True);
    EXPECT_FALSE(exists(oldDC));
    EXPECT_FALSE(exists(oldDib));
    // The new handles are compared with deleted ones, so this test relies on the machine not
    // giving a freed handle value out again at once.
    EXPECT_NE(dib.hdc(), oldDC);
    EXPECT_NE(dib.hDib(), oldDib);
    EXPECT_EQ(dcCount(), dcs + 1);
    EXPECT_EQ(bitmapCount(), bitmaps + 1);
    EXPECT_EQ(dib.Width(), 20);
    EXPECT_EQ(dib.Height(), 5);
    // 20 pixels of three bytes are 60 bytes, a multiple of four, so the stride has no padding.
    EXPECT_EQ(dib.BytesPerScanLine(), 60);
}

TEST_F(BufferStateTest, RefusedSizeLeavesEmptyBufferThatRecordsTheSize) {
    struct Case {
        std::int32_t width;
        std::int32_t height;
    };
    // Zero and negative sizes are refused by the machine's CreateDIBSection.
    const Case cases[] = {{0, 240}, {320, 0}, {-5, 10}, {10, -5}, {0, 0}};
    const std::size_t dcs = dcCount();
    const std::size_t bitmaps = bitmapCount();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        cDIBSection dib;
        // A good image is made first, so that the refused call has something to release. Starting
        // from an empty buffer would not show whether the old DC and section go away.
        ASSERT_EQ(dib.Create(4, 4), runtime::True);
        const HDC oldDC = dib.hdc();
        const HBITMAP oldDib = dib.hDib();

        EXPECT_EQ(dib.Create(c.width, c.height), runtime::False);
        expectEmptyHandles(dib);
        EXPECT_FALSE(exists(oldDC));
        EXPECT_FALSE(exists(oldDib));
        EXPECT_EQ(dcCount(), dcs);
        EXPECT_EQ(bitmapCount(), bitmaps);
        // The refused size is read back as it was given, negative values included: after
        // Create(-5, 10) the width is -5. A caller must go by the result of Create or by the
        // handles, not by the size, to know whether there is an image.
        EXPECT_EQ(dib.Width(), c.width);
        EXPECT_EQ(dib.Height(), c.height);
    }
}

TEST_F(BufferStateTest, SizeArithmeticOverflowRaisesErrorSixAndLeavesNoDc) {
    struct Case {
        std::int32_t width;
        std::int32_t height;
    };
    // The limit is 2147483647. Width 715827882 times 3 is 2147483646, and adding 3 for the
    // rounding passes it; one pixel more and the product alone is 2147483649. For 100000 × 100000
    // the stride is 300000, but 300000 × 100000 is 30000000000.
    const Case cases[] = {
        {715827882, 1},    // width × 3 fits, + 3 does not
        {715827883, 1},    // width × 3 does not fit
        {-715827883, 1},   // width × 3 below the range
        {100000, 100000},  // the stride fits, stride × height does not
        {std::numeric_limits<std::int32_t>::max(), 1},
    };
    const std::size_t dcs = dcCount();
    const std::size_t bitmaps = bitmapCount();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        cDIBSection dib;
        try {
            dib.Create(c.width, c.height);
            ADD_FAILURE() << "no error raised";
        } catch (const runtime::RuntimeError& e) {
            EXPECT_EQ(e.number(), runtime::err::kOverflow);
            EXPECT_EQ(e.description(), u"Overflow");
        }
        expectEmptyHandles(dib);
        // Create asks for its DC before it fills the header, as the test without a machine shows.
        // An overflow in the header's arithmetic therefore finds a DC already made, which has to
        // be given back before the error leaves Create.
        EXPECT_EQ(dcCount(), dcs);
        EXPECT_EQ(bitmapCount(), bitmaps);
    }
}

TEST_F(BufferStateTest, StrideOverflowIsRaisedOnEveryReadAndTheLargestFittingWidthDoesNotWrap) {
    cDIBSection dib;
    HBITMAP section = 0;
    // Height 0 keeps the machine from allocating anything.
    EXPECT_EQ(dib.CreateDIB(0, 715827881, 0, section), runtime::False);
    // 715827881 × 3 + 3 is 2147483646, which just fits; dropping the remainder of the division by
    // four leaves 2147483644.
    EXPECT_EQ(dib.BytesPerScanLine(), 2147483644);

    // One pixel wider and the sum no longer fits. The width is in the header by the time the error
    // is raised, so each later read of the stride works it out from that width and fails the same
    // way.
    EXPECT_THROW(dib.CreateDIB(0, 715827882, 0, section), runtime::RuntimeError);
    try {
        (void)dib.BytesPerScanLine();
        ADD_FAILURE() << "no error raised";
    } catch (const runtime::RuntimeError& e) {
        EXPECT_EQ(e.number(), runtime::err::kOverflow);
    }
}

TEST_F(BufferStateTest, CreateDibWritesHeaderAndPointerButOnlyTheHandleItIsGiven) {
    cDIBSection dib;
    const HDC dc = CreateCompatibleDC(0);
    // CreateDIB hands the new section back through this variable and leaves the buffer's own
    // handle at 0, so the caller owns the section.
    HBITMAP section = 0;
    ASSERT_EQ(dib.CreateDIB(dc, 7, 3, section), runtime::True);
    EXPECT_NE(section, 0u);
    EXPECT_EQ(dib.hDib(), 0u);
    EXPECT_EQ(dib.hdc(), 0u);
    EXPECT_EQ(dib.Width(), 7);
    EXPECT_EQ(dib.Height(), 3);
    // 7 pixels take 21 bytes, raised to 24, and three rows of that are 72.
    EXPECT_EQ(dib.header().bmiHeader.biSizeImage, 72u);
    BITMAP description{};
    GetObjectA(section, static_cast<int>(sizeof description), &description);
    EXPECT_EQ(description.bmBits, dib.DIBSectionBitsPtr());
    // The buffer's ClearUp could not release this section, since the buffer does not hold its
    // handle.
    DeleteObject(section);

    // The variable starts at a value other than 0, so the check below proves that a refusal writes
    // 0 to it and does not merely leave it as it was.
    HBITMAP refused = 12345;
    EXPECT_EQ(dib.CreateDIB(dc, 0, 3, refused), runtime::False);
    EXPECT_EQ(refused, 0u);
    EXPECT_EQ(dib.DIBSectionBitsPtr(), nullptr);
    DeleteDC(dc);
    dib.ClearUp();
}

TEST_F(BufferStateTest, TheLastHolderReleasesTheImage) {
    const std::size_t dcs = dcCount();
    const std::size_t bitmaps = bitmapCount();
    auto first = std::make_shared<cDIBSection>();
    ASSERT_EQ(first->Create(16, 16), runtime::True);
    // Copying the pointer shares one buffer and does not duplicate the image. Dropping the first
    // holder must change nothing; the DC and section go when the second is dropped and the buffer
    // is destroyed.
    auto second = first;
    first.reset();
    EXPECT_EQ(dcCount(), dcs + 1);
    EXPECT_TRUE(exists(second->hDib()));
    second.reset();
    EXPECT_EQ(dcCount(), dcs);
    EXPECT_EQ(bitmapCount(), bitmaps);
}

// Without a machine CreateCompatibleDC gives 0: Create stops before the
// header is written, so the size of the earlier Create stays.
TEST(BufferWithoutDc, RefusedDcKeepsTheEarlierHeader) {
    // The buffer is declared outside the scope so that it outlives the machine and keeps its
    // header.
    cDIBSection dib;
    {
        win32::MachineScope scope;
        ASSERT_EQ(dib.Create(6, 3), runtime::True);
        // Both objects are released while their machine still exists, so the buffer carries no
        // handles of a machine that is gone.
        dib.ClearUp();
    }
    ASSERT_EQ(win32::Machine::current(), nullptr);
    EXPECT_EQ(dib.Create(9, 9), runtime::False);
    expectEmptyHandles(dib);
    EXPECT_EQ(dib.Width(), 6);
    EXPECT_EQ(dib.Height(), 3);
    EXPECT_EQ(dib.header().bmiHeader.biSizeImage, 60u);  // 20-byte rows
}

}  // namespace
}  // namespace dibtest
