// Bit-block transfers: format conversion, clipping and raster operations.
#include <functional>
#include <string>
#include <vector>

#include "platform/win32/Screen.h"
#include "platform/win32/gdi32.h"
#include "platform/win32/pixels/Surface.h"
#include "platform/win32/user32.h"
#include "tests/win32/MachineTest.h"

namespace win32test {
namespace {

// The surfaces under test: 32 bits per pixel, 24 bits per pixel, and 1 bit per pixel.
enum class Kind { Ddb32, Dib24, Mono };

const char* kindName(Kind k) {
    switch (k) {
    case Kind::Ddb32:
        return "device-dependent bitmap";
    case Kind::Dib24:
        return "DIB section";
    case Kind::Mono:
        return "monochrome bitmap";
    }
    return "?";
}

// A memory DC with a bitmap of its own, released at the end of the test.
class Canvas {
public:
    Canvas(Kind kind, int width, int height) : width_(width), height_(height) {
        dc_ = CreateCompatibleDC(0);
        if (kind == Kind::Dib24) {
            BITMAPINFO bi{};
            // A positive height makes the rows of the DIB run from the bottom up in memory, while
            // coordinates through the DC still count from the top.
            bi.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), width, height, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
            // CreateDIBSection reports the address of the pixels here; the canvas reads and writes
            // through the DC instead.
            void* bits = nullptr;
            bitmap_ = CreateDIBSection(dc_, &bi, DIB_RGB_COLORS, &bits, 0, 0);
        } else {
            // The depth is given outright, because a new memory DC holds a monochrome bitmap and a
            // bitmap compatible with it would be monochrome too. With no initial bits the contents
            // are undefined, so tests fill what they read.
            bitmap_ = CreateBitmap(width, height, 1, kind == Kind::Mono ? 1 : 32, nullptr);
        }
        // Keeps the bitmap the DC came with, which the destructor has to put back.
        stock_ = SelectObject(dc_, bitmap_);
    }
    ~Canvas() {
        // The order matters: a bitmap cannot be deleted while it is selected into a DC, so the
        // original one goes back in first.
        SelectObject(dc_, stock_);
        DeleteObject(bitmap_);
        DeleteDC(dc_);
    }
    // A copy would release the same handles twice.
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    HDC dc() const { return dc_; }
    bool ready() const { return dc_ != 0 && bitmap_ != 0 && stock_ != 0; }
    void fill(const std::function<COLORREF(int, int)>& colourAt) {
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x) SetPixel(dc_, x, y, colourAt(x, y));
    }
    COLORREF at(int x, int y) const { return GetPixel(dc_, x, y); }
    // Lists the pixels row by row from the top, so (x, y) is at index y * width + x.
    std::vector<COLORREF> pixels() const {
        std::vector<COLORREF> out;
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x) out.push_back(at(x, y));
        return out;
    }

private:
    int width_, height_;
    HDC dc_ = 0;
    HBITMAP bitmap_ = 0;
    HGDIOBJ stock_ = 0;
};

// Red follows x and green follows y, so a copy that is off by one pixel shows as a wrong colour:
// (1, 2) gives RGB(101, 152, 247).
COLORREF sourceColour(int x, int y) { return RGB(100 + x, 150 + y, 250 - x - y); }
// On the small canvases used here red stays below 100, so no destination pixel can be taken for a
// source pixel: (1, 2) gives RGB(10, 20, 7).
COLORREF destColour(int x, int y) { return RGB(10 * x, 10 * y, 7); }

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);

class BitBltTest : public MachineTest {};

TEST_F(BitBltTest, ColourCopiesAreExactBetweenEveryColourSurface) {
    const Kind kinds[] = {Kind::Ddb32, Kind::Dib24};
    for (Kind from : kinds)
        for (Kind to : kinds) {
            SCOPED_TRACE(std::string(kindName(from)) + " to " + kindName(to));
            // With 7 pixels a 24-bit row takes 21 bytes and is padded to 24, so a copy that
            // ignores the padding would skew the rows.
            Canvas src(from, 7, 5), dst(to, 7, 5);
            ASSERT_TRUE(src.ready() && dst.ready());
            src.fill(sourceColour);
            ASSERT_TRUE(BitBlt(dst.dc(), 0, 0, 7, 5, src.dc(), 0, 0, SRCCOPY));
            for (int y = 0; y < 5; ++y)
                for (int x = 0; x < 7; ++x) EXPECT_EQ(dst.at(x, y), sourceColour(x, y)) << x << "," << y;
        }
}

TEST_F(BitBltTest, ScreenToMemoryAndBack) {
    const HDC screen = GetDC(0);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) SetPixel(screen, 500 + x, 600 + y, sourceColour(x, y));
    for (Kind k : {Kind::Ddb32, Kind::Dib24}) {
        SCOPED_TRACE(kindName(k));
        Canvas mem(k, 6, 4);
        ASSERT_TRUE(BitBlt(mem.dc(), 0, 0, 6, 4, screen, 500, 600, SRCCOPY));
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 6; ++x) EXPECT_EQ(mem.at(x, y), sourceColour(x, y));
        ASSERT_TRUE(BitBlt(screen, 10, 20, 6, 4, mem.dc(), 0, 0, SRCCOPY));
        // Reads the screen's own surface rather than GetPixel, so the result does not depend on
        // the DC that did the drawing.
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 6; ++x) EXPECT_EQ(win32::screenOf(machine).pixel(10 + x, 20 + y), sourceColour(x, y));
    }
    ReleaseDC(0, screen);
}

TEST_F(BitBltTest, ColourToMonochromeMakesTheSourceBackgroundWhite) {
    constexpr COLORREF kBack = RGB(10, 20, 30);
    const COLORREF row[] = {kBack, RGB(10, 20, 31), kBack, kWhite, kBlack, RGB(200, 100, 0)};
    // Only an exact match with the source's background turns white. One step of blue away is
    // black, and so is a white source pixel.
    const COLORREF want[] = {kWhite, kBlack, kWhite, kBlack, kBlack, kBlack};
    for (Kind from : {Kind::Ddb32, Kind::Dib24}) {
        SCOPED_TRACE(kindName(from));
        Canvas src(from, 6, 1), dst(Kind::Mono, 6, 1);
        src.fill([&](int x, int) { return row[x]; });
        SetBkColor(src.dc(), kBack);
        // The destination's own colours play no part.
        SetBkColor(dst.dc(), RGB(200, 100, 0));
        // Had the copy matched against the destination's background instead, pixel 5 would turn
        // white and pixels 0 and 2 black.
        SetTextColor(dst.dc(), kBack);
        ASSERT_TRUE(BitBlt(dst.dc(), 0, 0, 6, 1, src.dc(), 0, 0, SRCCOPY));
        for (int x = 0; x < 6; ++x) EXPECT_EQ(dst.at(x, 0), want[x]) << "x " << x;
    }
}

TEST_F(BitBltTest, MonochromeToColourUsesTheDestinationTextAndBackgroundColours) {
    constexpr COLORREF kText = RGB(200, 0, 0);
    constexpr COLORREF kBack = RGB(0, 0, 200);
    // White source pixels take the destination's background colour and black ones its text colour.
    const bool white[] = {true, false, false, true, false};
    for (Kind to : {Kind::Ddb32, Kind::Dib24}) {
        SCOPED_TRACE(kindName(to));
        Canvas src(Kind::Mono, 5, 2), dst(to, 5, 2);
        src.fill([&](int x, int) { return white[x] ? kWhite : kBlack; });
        SetTextColor(dst.dc(), kText);
        SetBkColor(dst.dc(), kBack);
        // The source's colours play no part.
        SetTextColor(src.dc(), RGB(1, 2, 3));
        SetBkColor(src.dc(), RGB(4, 5, 6));
        ASSERT_TRUE(BitBlt(dst.dc(), 0, 0, 5, 2, src.dc(), 0, 0, SRCCOPY));
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 5; ++x) EXPECT_EQ(dst.at(x, y), white[x] ? kBack : kText) << x << "," << y;
    }
}

TEST_F(BitBltTest, OnlyTheOverlapOfBothSurfacesChanges) {
    struct Case {
        const char* name;
        int dx, dy, w, h, sx, sy;
    };
    const Case cases[] = {
        {"inside", 1, 1, 2, 2, 1, 1},
        {"negative destination", -2, -1, 4, 4, 0, 0},
        {"over the destination's far edges", 4, 3, 4, 4, 0, 0},
        {"negative source", 1, 1, 4, 4, -2, -1},
        {"over the source's far edges", 0, 0, 6, 5, 1, 2},
        {"negative on both sides", -3, -3, 10, 10, -3, -3},
        {"wholly right of the destination", 6, 0, 2, 2, 0, 0},
        {"wholly below the source", 0, 0, 2, 2, 0, 4},
        {"wholly above the destination", 0, -5, 4, 4, 0, 0},
    };
    // The two sizes differ, so clipping against the wrong surface is noticed.
    constexpr int kDw = 6, kDh = 5, kSw = 4, kSh = 4;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Canvas src(Kind::Ddb32, kSw, kSh), dst(Kind::Ddb32, kDw, kDh);
        src.fill(sourceColour);
        dst.fill(destColour);
        // The return value is left open here; only the pixels are judged.
        BitBlt(dst.dc(), c.dx, c.dy, c.w, c.h, src.dc(), c.sx, c.sy, SRCCOPY);
        for (int y = 0; y < kDh; ++y)
            for (int x = 0; x < kDw; ++x) {
                // Works back from each destination pixel to the source pixel it would come from.
                // For "negative source", x = 3 gives i = 2 and sx = 0, so columns 3 and 4 receive
                // source columns 0 and 1. Column 2 would read from sx = -1 and keeps its colour.
                const int i = x - c.dx, j = y - c.dy;    // offset inside the block
                const int sx = c.sx + i, sy = c.sy + j;  // where that reads from
                const bool copied =
                    i >= 0 && j >= 0 && i < c.w && j < c.h && sx >= 0 && sy >= 0 && sx < kSw && sy < kSh;
                EXPECT_EQ(dst.at(x, y), copied ? sourceColour(sx, sy) : destColour(x, y)) << x << "," << y;
            }
    }
}

TEST_F(BitBltTest, CopiesFromAndToTheScreenClipAtItsEdges) {
    const HDC screen = GetDC(0);
    for (int y = 1020; y < 1024; ++y)
        for (int x = 1276; x < 1280; ++x) SetPixel(screen, x, y, sourceColour(x - 1276, y - 1020));
    // A block hanging over the screen's bottom right corner.
    Canvas mem(Kind::Dib24, 4, 4);
    mem.fill(destColour);
    // Of the 4 by 4 block only the 2 by 2 part up to (1279, 1023) lies on the screen.
    BitBlt(mem.dc(), 0, 0, 4, 4, screen, 1278, 1022, SRCCOPY);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            const bool copied = x < 2 && y < 2;
            // The block starts two pixels into the painted patch, hence the offset of 2. The rest
            // of the canvas must keep its old colours.
            EXPECT_EQ(mem.at(x, y), copied ? sourceColour(x + 2, y + 2) : destColour(x, y)) << x << "," << y;
        }
    // A block put on the screen above and left of its corner.
    Canvas block(Kind::Ddb32, 3, 3);
    block.fill(sourceColour);
    BitBlt(screen, -1, -2, 3, 3, block.dc(), 0, 0, SRCCOPY);
    // With the block at (-1, -2), screen pixel (0, 0) shows block pixel (1, 2). That is the
    // block's last row, so the screen row below keeps the desktop colour.
    EXPECT_EQ(GetPixel(screen, 0, 0), sourceColour(1, 2));
    EXPECT_EQ(GetPixel(screen, 1, 0), sourceColour(2, 2));
    EXPECT_EQ(GetPixel(screen, 0, 1), win32::kDesktopColour);
    ReleaseDC(0, screen);
}

TEST_F(BitBltTest, RasterOperationsGiveTheirExactResults) {
    // The top bytes, A5 and 33, already contain all four pairings of a source bit with a
    // destination bit, so a wrong operation cannot match by luck. In that byte SRCPAINT gives A5 |
    // 33 = B7, SRCERASE gives A5 & ~33 = 84 and MERGEPAINT gives ~A5 | 33 = 7B.
    constexpr COLORREF kS = 0xA5C30F;
    constexpr COLORREF kD = 0x33AA5C;
    constexpr COLORREF kP = 0xE1781E;
    struct Case {
        const char* name;
        DWORD rop;
        bool selectBrush;  // otherwise the DC's default brush (white)
        COLORREF want;
    };
    const Case cases[] = {
        {"SRCCOPY", SRCCOPY, false, 0xA5C30F},
        {"SRCPAINT", SRCPAINT, false, 0xB7EB5F},
        {"SRCAND", SRCAND, false, 0x21820C},
        {"SRCINVERT", SRCINVERT, false, 0x966953},
        {"SRCERASE", SRCERASE, false, 0x844103},
        {"NOTSRCCOPY", NOTSRCCOPY, false, 0x5A3CF0},
        {"NOTSRCERASE", NOTSRCERASE, false, 0x4814A0},
        {"MERGEPAINT", MERGEPAINT, false, 0x7BBEFC},
        {"DSTINVERT", DSTINVERT, false, 0xCC55A3},
        {"BLACKNESS", BLACKNESS, false, 0x000000},
        {"WHITENESS", WHITENESS, false, 0xFFFFFF},
        {"PATCOPY, selected brush", PATCOPY, true, 0xE1781E},
        {"PATCOPY, default brush", PATCOPY, false, 0xFFFFFF},
    };
    for (Kind to : {Kind::Ddb32, Kind::Dib24}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " into a " + kindName(to));
            // The destination is one pixel wider than the block; the pixel at x = 1 shows whether
            // an operation spills over.
            Canvas src(Kind::Ddb32, 1, 1), dst(to, 2, 1);
            SetPixel(src.dc(), 0, 0, kS);
            dst.fill([](int, int) { return kD; });
            HBRUSH brush = 0;
            HGDIOBJ oldBrush = 0;
            if (c.selectBrush) {
                brush = CreateSolidBrush(kP);
                oldBrush = SelectObject(dst.dc(), brush);
            }
            ASSERT_TRUE(BitBlt(dst.dc(), 0, 0, 1, 1, src.dc(), 0, 0, c.rop));
            EXPECT_EQ(dst.at(0, 0), c.want);
            EXPECT_EQ(dst.at(1, 0), kD) << "outside the block";
            if (brush != 0) {
                // The old brush goes back first, since a brush must not be deleted while a DC
                // still has it selected.
                SelectObject(dst.dc(), oldBrush);
                DeleteObject(brush);
            }
        }
    }
}

TEST_F(BitBltTest, AnEmptyOrNegativeExtentCopiesNothing) {
    // Negative extents are not mirrored. From (2, 2), an extent of -2 by -2 taken as mirrored
    // would change the pixels from (0, 0) to (1, 1).
    const SIZE extents[] = {{0, 3}, {3, 0}, {0, 0}, {-1, 3}, {3, -1}, {-2, -2}, {-100000, 4}};
    // WHITENESS reads no source, so the rule must hold for plain fills as well as for copies.
    for (DWORD rop : {SRCCOPY, WHITENESS, NOTSRCCOPY}) {
        for (const SIZE& e : extents) {
            // The switch back to decimal keeps the sizes from being printed in hex.
            SCOPED_TRACE(::testing::Message() << "rop " << std::hex << rop << std::dec << " " << e.cx << "x" << e.cy);
            Canvas src(Kind::Ddb32, 4, 4), dst(Kind::Ddb32, 4, 4);
            src.fill(sourceColour);
            dst.fill(destColour);
            const std::vector<COLORREF> before = dst.pixels();
            BitBlt(dst.dc(), 2, 2, e.cx, e.cy, src.dc(), 0, 0, rop);
            EXPECT_EQ(dst.pixels(), before);
        }
    }
}

TEST_F(BitBltTest, NoSourceDCFailsForOperationsThatReadOne) {
    // The result of each of these depends on the source, so without a source DC the call must
    // report failure and leave the destination untouched.
    for (DWORD rop : {SRCCOPY, SRCPAINT, SRCAND, SRCINVERT, SRCERASE, NOTSRCCOPY, NOTSRCERASE, MERGEPAINT}) {
        SCOPED_TRACE(::testing::Message() << std::hex << rop);
        Canvas dst(Kind::Ddb32, 3, 3);
        dst.fill(destColour);
        const std::vector<COLORREF> before = dst.pixels();
        EXPECT_FALSE(BitBlt(dst.dc(), 0, 0, 3, 3, 0, 0, 0, rop));
        EXPECT_EQ(dst.pixels(), before);
    }
    // Operations of the destination and pattern alone need none.
    for (DWORD rop : {BLACKNESS, WHITENESS, DSTINVERT, PATCOPY}) {
        SCOPED_TRACE(::testing::Message() << std::hex << rop);
        Canvas dst(Kind::Ddb32, 3, 3);
        dst.fill(destColour);
        EXPECT_TRUE(BitBlt(dst.dc(), 0, 0, 3, 3, 0, 0, 0, rop));
        // The old colour here is RGB(10, 10, 7). Black, white, its inverse and the default white
        // brush all differ from it, so a call that does nothing is caught.
        EXPECT_NE(dst.at(1, 1), destColour(1, 1));
    }
}

// A block moved within one surface (a scroll) reads every source pixel
// before it is overwritten, whichever way it moves.
struct Shift {
    // Positive values move the block right and down.
    int dx, dy;
    DWORD rop;
};

// Takes the machine set-up from BitBltTest and adds the parameters, a surface kind paired with a
// shift.
class OverlapTest : public BitBltTest, public ::testing::WithParamInterface<std::tuple<Kind, Shift>> {};

TEST_P(OverlapTest, MovingABlockWithinOneSurfaceGivesTheSourceAsItWas) {
    const auto [kind, shift] = GetParam();
    Canvas c(kind, 24, 20);
    ASSERT_TRUE(c.ready());
    // The capture needs its own name because C++17 does not let a lambda capture a structured
    // binding directly.
    const auto colour = [kind = kind](int x, int y) -> COLORREF {
        // A monochrome surface can hold only black and white, so the pattern uses just these: (0,
        // 0) gives 0 and is white, (1, 0) gives 7 % 5 = 2 and is black.
        if (kind == Kind::Mono) return ((x * 7 + y * 3) % 5 < 2) ? RGB(255, 255, 255) : RGB(0, 0, 0);
        // On 24 by 20 pixels red reaches 230 and green 228, but x * y reaches 437, so blue alone
        // is wrapped to fit a byte.
        return RGB(x * 10, y * 12, (x * y) % 256);
    };
    c.fill(colour);
    // Source and destination are the same surface, so the expected colours must come from a
    // snapshot taken before the move.
    const std::vector<COLORREF> before = c.pixels();
    // The block (4, 4)-(16, 14) moves by the shift onto itself.
    ASSERT_TRUE(BitBlt(c.dc(), 4 + shift.dx, 4 + shift.dy, 12, 10, c.dc(), 4, 4, shift.rop));
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 24; ++x) {
            const int sx = x - shift.dx, sy = y - shift.dy;
            // For a shift of (0, 3) the block lands on rows 7 to 16, and (4, 7) must show what was
            // at (4, 4). Rows 4 to 6 are not cleared; they keep their old pixels.
            const bool inBlock = x >= 4 + shift.dx && x < 16 + shift.dx && y >= 4 + shift.dy && y < 14 + shift.dy;
            COLORREF want = before[static_cast<std::size_t>(y * 24 + x)];
            if (inBlock) {
                const COLORREF src = before[static_cast<std::size_t>(sy * 24 + sx)];
                // SRCINVERT combines the old source with the old destination, both from the
                // snapshot; at this point `want` still holds the old destination pixel.
                want = shift.rop == SRCCOPY ? src : ((src ^ want) & 0xFFFFFFu);
            }
            ASSERT_EQ(c.at(x, y), want) << kindName(kind) << " at " << x << "," << y;
        }
}

// Three kinds with eight shifts make 24 cases. The directions matter because a copy without a
// buffer must start at the far end: moving down needs the bottom row first, moving right the
// rightmost pixel of each row first.
INSTANTIATE_TEST_SUITE_P(Shifts, OverlapTest,
                         ::testing::Combine(::testing::Values(Kind::Ddb32, Kind::Dib24, Kind::Mono),
                                            ::testing::Values(Shift{0, 3, SRCCOPY}, Shift{0, -3, SRCCOPY},
                                                              Shift{3, 0, SRCCOPY}, Shift{-3, 0, SRCCOPY},
                                                              Shift{2, 2, SRCCOPY}, Shift{0, 3, SRCINVERT},
                                                              Shift{3, 0, SRCINVERT}, Shift{-2, -2, SRCINVERT})));

}  // namespace
}  // namespace win32test
