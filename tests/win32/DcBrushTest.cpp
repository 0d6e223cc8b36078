// The stock DC_BRUSH paints in the colour each DC keeps for it: white until
// SetDCBrushColor changes it, in fills and in pattern copies alike, and the
// brush itself is never used up.
#include "platform/win32/gdi32.h"
#include "tests/win32/MachineTest.h"

namespace win32test {
namespace {

// Each test gets a new memory DC with an 8 by 4, 32-bit bitmap selected into it, fills through the
// stock brush and reads single pixels back. The brush handle is a shared stock object while the
// colour belongs to the DC, so the tests change only the DC's colour and never make a brush of
// their own.
class DcBrushTest : public MachineTest {
protected:
    DcBrushTest() {
        dc = CreateCompatibleDC(0);
        bitmap = CreateBitmap(8, 4, 1, 32, nullptr);
        old = SelectObject(dc, bitmap);
    }
    ~DcBrushTest() override {
        // The bitmap has to leave the DC first, because GDI does not delete a bitmap that is still
        // selected.
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    HDC dc = 0;
    HBITMAP bitmap = 0;
    HGDIOBJ old = 0;
};

TEST_F(DcBrushTest, FillsInTheColourTheDCHoldsForIt) {
    const HBRUSH brush = GetStockObject(DC_BRUSH);
    ASSERT_NE(brush, 0u);
    const RECT left{0, 0, 4, 4}, right{4, 0, 8, 4};
    ASSERT_TRUE(FillRect(dc, &left, brush));
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(255, 255, 255)) << "a new DC's colour is white";

    EXPECT_EQ(SetDCBrushColor(dc, RGB(10, 20, 30)), RGB(255, 255, 255));
    ASSERT_TRUE(FillRect(dc, &right, brush));
    // Right and bottom edges are exclusive, so x 7 is the last column of right and x 3 the last of
    // left.
    EXPECT_EQ(GetPixel(dc, 7, 3), RGB(10, 20, 30));
    EXPECT_EQ(GetPixel(dc, 3, 3), RGB(255, 255, 255)) << "what was filled before stays";
    EXPECT_EQ(SetDCBrushColor(dc, RGB(0, 0, 0)), RGB(10, 20, 30));
}

TEST_F(DcBrushTest, PatternCopiesTakeTheColourOfTheDCTheyDrawIn) {
    SetDCBrushColor(dc, RGB(200, 100, 50));
    SelectObject(dc, GetStockObject(DC_BRUSH));
    ASSERT_TRUE(BitBlt(dc, 0, 0, 8, 4, 0, 0, 0, PATCOPY));
    EXPECT_EQ(GetPixel(dc, 5, 2), RGB(200, 100, 50));
}

TEST_F(DcBrushTest, DeletingItLeavesItUsableAndABadDCHasNoColour) {
    const HBRUSH brush = GetStockObject(DC_BRUSH);
    EXPECT_TRUE(DeleteObject(brush));
    EXPECT_EQ(GetStockObject(DC_BRUSH), brush);
    SetDCBrushColor(dc, RGB(9, 8, 7));
    const RECT all{0, 0, 8, 4};
    EXPECT_TRUE(FillRect(dc, &all, brush));
    EXPECT_EQ(GetPixel(dc, 1, 1), RGB(9, 8, 7));
    // CLR_INVALID has its top byte set, which no RGB() value has, so it cannot be mistaken for an
    // earlier colour.
    EXPECT_EQ(SetDCBrushColor(0x7FFF0001u, RGB(1, 1, 1)), CLR_INVALID);
}

}  // namespace
}  // namespace win32test
