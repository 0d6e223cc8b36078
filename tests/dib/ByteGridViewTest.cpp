// The byte-grid view over a buffer: byte columns first, memory rows second,
// row 0 the picture's bottom row, every access held to the bounds.
#include <vector>

#include "dib/DibView.h"
#include "platform/runtime/Error.h"
#include "platform/win32/gdi32.h"
#include "tests/dib/DibTestSupport.h"

namespace dibtest {
namespace {

using dib::cDIBSection;

std::vector<std::uint8_t> snapshot(const cDIBSection& dib) {
    const std::uint8_t* p = dib.DIBSectionBitsPtr();
    return std::vector<std::uint8_t>(p, p + dib.BytesPerScanLine() * dib.Height());
}

class ByteGridViewTest : public DibTest {
protected:
    void SetUp() override {
        ASSERT_EQ(dib_.Create(5, 2), runtime::True);
        // Drawn through GDI, so the view is checked against the machine's own idea of the rows.
        SetPixel(dib_.hdc(), 0, 0, RGB(0x11, 0x22, 0x33));  // top-left
        SetPixel(dib_.hdc(), 4, 1, RGB(0x44, 0x55, 0x66));  // bottom-right
        dib::attachView(grid_, dib_);
    }
    void TearDown() override { grid_.detach(); }

    cDIBSection dib_;
    runtime::ByteGrid grid_;
};

TEST_F(ByteGridViewTest, BoundsAreTheStrideAndTheHeight) {
    EXPECT_EQ(grid_.columns(), 16);
    EXPECT_EQ(grid_.rows(), 2);
}

TEST_F(ByteGridViewTest, RowOneIsTheTopRowAndColumnsRunBlueGreenRed) {
    EXPECT_EQ(grid_(0, 1), 0x33);  // blue of the top-left pixel
    EXPECT_EQ(grid_(1, 1), 0x22);
    EXPECT_EQ(grid_(2, 1), 0x11);
    EXPECT_EQ(grid_(12, 0), 0x66);
    EXPECT_EQ(grid_(13, 0), 0x55);
    EXPECT_EQ(grid_(14, 0), 0x44);  // red of the bottom-right pixel
    EXPECT_EQ(grid_(0, 0), 0x00);
}

TEST_F(ByteGridViewTest, WritesLandInThePixelsWithoutACopy) {
    grid_(3, 0) = 0xAB;  // blue of pixel 1 in the bottom row
    EXPECT_EQ(GetPixel(dib_.hdc(), 1, 1), RGB(0, 0, 0xAB));
    EXPECT_EQ(dib_.DIBSectionBitsPtr()[3], 0xAB);
    EXPECT_EQ(&grid_(0, 1), dib_.DIBSectionBitsPtr() + 16);
}

TEST_F(ByteGridViewTest, ColumnFifteenIsSpareInEveryRow) {
    grid_(15, 0) = 0xEE;
    grid_(15, 1) = 0xEE;
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 5; ++x) {
            const COLORREF expected = (x == 0 && y == 0)   ? RGB(0x11, 0x22, 0x33)
                                      : (x == 4 && y == 1) ? RGB(0x44, 0x55, 0x66)
                                                           : RGB(0, 0, 0);
            EXPECT_EQ(GetPixel(dib_.hdc(), x, y), expected) << x << "," << y;
        }
    }
}

TEST_F(ByteGridViewTest, IndexOutsideTheBoundsRaisesErrorNineAndWritesNothing) {
    struct Index {
        std::int32_t column;
        std::int32_t row;
    };
    const Index outside[] = {{16, 0}, {0, 2}, {-1, 0}, {0, -1}, {16, 1}, {15, 2}};
    const std::vector<std::uint8_t> before = snapshot(dib_);
    for (const Index& i : outside) {
        SCOPED_TRACE(testing::Message() << "(" << i.column << ", " << i.row << ")");
        try {
            grid_(i.column, i.row) = 0x77;
            ADD_FAILURE() << "no error raised";
        } catch (const runtime::RuntimeError& e) {
            EXPECT_EQ(e.number(), runtime::err::kSubscript);
        }
    }
    EXPECT_EQ(snapshot(dib_), before);
}

TEST_F(DibTest, ViewOverAnEmptyBufferAdmitsNoIndex) {
    cDIBSection dib;
    runtime::ByteGrid grid;
    dib::attachView(grid, dib);
    EXPECT_THROW(grid(0, 0), runtime::RuntimeError);
}

}  // namespace
}  // namespace dibtest
