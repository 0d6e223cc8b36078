// A window's repainting reaches the screen when the screen is next used
// where it lies: whatever reads or draws there sees what it would have seen
// had it gone there at once.
#include "platform/win32/Screen.h"
#include "platform/win32/gdi32.h"
#include "platform/win32/pixels/Surface.h"
#include "platform/win32/user32.h"
#include "tests/win32/ColourWindow.h"
#include "tests/win32/MachineTest.h"

namespace win32test {
namespace {

constexpr COLORREF kRed = RGB(200, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 200);
constexpr COLORREF kGreen = RGB(0, 200, 0);
constexpr COLORREF kYellow = RGB(200, 200, 0);

// A red window at (100, 100), 200 x 200, that repaints in another colour
// what it is told changed.
class LatePaintingTest : public MachineTest {
protected:
    LatePaintingTest() { window_.open(u"late", RECT{100, 100, 300, 300}); }

    void repaint(COLORREF colour, const RECT& changed) {
        window_.colour = colour;
        InvalidateRect(window_.hwnd, &changed, FALSE);
        UpdateWindow(window_.hwnd);
    }
    static COLORREF onScreen(int x, int y) {
        const HDC screen = GetDC(0);
        const COLORREF c = GetPixel(screen, x, y);
        ReleaseDC(0, screen);
        return c;
    }

    ColourWindow window_{kRed};
};

TEST_F(LatePaintingTest, AReadOfTheScreenSeesTheRepaintingWhereItWasAndNowhereElse) {
    repaint(kBlue, RECT{0, 0, 50, 50});
    EXPECT_EQ(onScreen(110, 110), kBlue);
    EXPECT_EQ(onScreen(200, 200), kRed) << "outside what changed the screen keeps the earlier painting";
    EXPECT_EQ(win32::screenOf(machine).pixel(149, 149), kBlue);
}

TEST_F(LatePaintingTest, ARepaintingThatDoesNotCoverTheOneBeforeLeavesThatOneShown) {
    repaint(kBlue, RECT{0, 0, 50, 50});
    repaint(kGreen, RECT{40, 40, 100, 100});
    EXPECT_EQ(onScreen(105, 105), kBlue) << "only the first repainting reached this pixel";
    EXPECT_EQ(onScreen(145, 145), kGreen);
    EXPECT_EQ(onScreen(195, 195), kGreen);
    EXPECT_EQ(onScreen(250, 250), kRed);
}

TEST_F(LatePaintingTest, PixelsDrawnOnTheScreenBesideARepaintingStayAndThoseOnItAreDrawnOverIt) {
    repaint(kBlue, RECT{0, 0, 50, 50});
    const HDC screen = GetDC(0);
    SetPixel(screen, 200, 200, kYellow);  // beside what changed
    SetPixel(screen, 120, 120, kYellow);  // on it: the repainting is there first
    ReleaseDC(0, screen);
    repaint(kGreen, RECT{0, 0, 50, 50});
    EXPECT_EQ(onScreen(200, 200), kYellow);
    EXPECT_EQ(onScreen(120, 120), kGreen) << "the second repainting covers the pixel drawn";
    EXPECT_EQ(onScreen(130, 130), kGreen);
}

// A copy from the screen sees the repainting and the pixels set over it,
// whether it lies wholly in what was repainted, reaches past it, or meets
// a window above.
TEST_F(LatePaintingTest, ACopyFromTheScreenSeesTheRepaintingWithThePixelsSetOverIt) {
    ColourWindow above(kGreen);
    above.open(u"above", RECT{140, 140, 200, 200});
    struct Copy {
        RECT from;         // on the screen
        COLORREF painted;  // each copy's own repainting
        const char* what;
    };
    for (const Copy& c : {Copy{RECT{105, 105, 135, 135}, kBlue, "inside"},
                          Copy{RECT{90, 90, 135, 135}, RGB(0, 0, 150), "reaching past it"},
                          Copy{RECT{105, 105, 150, 150}, RGB(0, 0, 100), "meeting a window above"}}) {
        repaint(c.painted, RECT{0, 0, 80, 80});  // (100, 100) to (180, 180) on the screen
        const COLORREF painted = c.painted;
        const HDC screen = GetDC(0);
        SetPixel(screen, 110, 110, kYellow);
        SetPixel(screen, 111, 110, kYellow);
        SetPixel(screen, 111, 110, kRed);  // the last one set counts
        const HDC memory = CreateCompatibleDC(screen);
        const HBITMAP bitmap = CreateCompatibleBitmap(screen, 64, 64);
        const HGDIOBJ old = SelectObject(memory, bitmap);
        const int w = c.from.right - c.from.left;
        const int h = c.from.bottom - c.from.top;
        ASSERT_TRUE(BitBlt(memory, 2, 3, w, h, screen, c.from.left, c.from.top, SRCCOPY));
        const auto at = [&](int x, int y) { return GetPixel(memory, 2 + x - c.from.left, 3 + y - c.from.top); };
        EXPECT_EQ(at(110, 110), kYellow) << c.what;
        EXPECT_EQ(at(111, 110), kRed) << c.what;
        EXPECT_EQ(at(120, 120), painted) << c.what;
        if (c.from.left < 100) {
            EXPECT_EQ(at(95, 95), win32::kDesktopColour) << c.what;
        }
        if (c.from.right > 140) {
            EXPECT_EQ(at(145, 145), kGreen) << c.what;
        }
        SelectObject(memory, old);
        DeleteObject(bitmap);
        DeleteDC(memory);
        ReleaseDC(0, screen);
        EXPECT_EQ(onScreen(110, 110), kYellow) << c.what;
        EXPECT_EQ(onScreen(111, 110), kRed) << c.what;
        EXPECT_EQ(onScreen(120, 120), painted) << c.what;
    }
}

TEST_F(LatePaintingTest, DrawingThroughTheWindowsOwnContextShowsAtItsReleaseOverTheRepainting) {
    repaint(kBlue, RECT{0, 0, 50, 50});
    const HDC dc = GetDC(window_.hwnd);
    SetPixel(dc, 10, 10, kYellow);
    EXPECT_EQ(onScreen(110, 110), kBlue) << "the window's context draws on its picture, not on the screen";
    ReleaseDC(window_.hwnd, dc);
    EXPECT_EQ(onScreen(110, 110), kYellow);
    EXPECT_EQ(onScreen(120, 120), kBlue);
}

TEST_F(LatePaintingTest, AWindowMovedAwayLeavesNoRepaintingBehind) {
    repaint(kBlue, RECT{0, 0, 50, 50});
    ASSERT_TRUE(SetWindowPos(window_.hwnd, 0, 500, 500, 200, 200, SWP_NOZORDER));
    EXPECT_EQ(onScreen(110, 110), win32::kDesktopColour);
    EXPECT_EQ(onScreen(510, 510), kBlue);
}

}  // namespace
}  // namespace win32test
