// Device contexts of the whole screen, and single pixels on them.
#include <cstring>
#include <vector>

#include "platform/win32/ObjectTable.h"
#include "platform/win32/Screen.h"
#include "platform/win32/gdi32.h"
#include "platform/win32/pixels/Surface.h"
#include "platform/win32/user32.h"
#include "tests/win32/ColourWindow.h"
#include "tests/win32/MachineTest.h"

namespace win32test {
namespace {

using win32::kDesktopColour;
using win32::ObjectKind;

// Draws through GetDC, SetPixel and GetPixel and compares the outcome with the screen surface that
// the machine itself holds, so that an error shared by setting and getting a pixel would still
// show. The number of device contexts in the object table tells whether a handle was really given
// back. Contexts and screen belong to the machine, so a test that counts contexts releases its own
// before it expects zero. Windows of one plain colour serve as known content at known screen
// rectangles.
class ScreenDcTest : public MachineTest {
protected:
    std::size_t dcCount() { return machine.objects().count(ObjectKind::DeviceContext); }
    const win32::pixels::Surface& screenPixels() { return win32::screenOf(machine); }
    // A copy, not a view: PixelsOffTheScreenAreNotDrawn keeps it while it goes on drawing, and a
    // pointer into the surface would show the later state on both sides of the comparison.
    std::vector<std::uint8_t> screenBytes() {
        const auto& s = screenPixels();
        return std::vector<std::uint8_t>(s.bits(), s.bits() + s.byteSize());
    }
};

TEST_F(ScreenDcTest, TheScreenIs1280By1024) {
    RECT r{};
    ASSERT_TRUE(GetWindowRect(GetDesktopWindow(), &r));
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.right, 1280);
    EXPECT_EQ(r.bottom, 1024);
    EXPECT_EQ(screenPixels().width(), 1280);
    EXPECT_EQ(screenPixels().height(), 1024);
}

TEST_F(ScreenDcTest, AGrownScreenKeepsWhatItShowedAndShowsWindowsPastItsOldEdges) {
    ColourWindow w(RGB(10, 20, 30));
    // The window reaches 220 columns and 276 rows past the 1280 by 1024 screen, so part of it can
    // show only after the screen has grown.
    const HWND h = w.open(u"wide", RECT{1200, 1000, 1500, 1300});
    const HDC screen = GetDC(0);
    SetPixel(screen, 5, 6, RGB(1, 2, 3));
    ReleaseDC(0, screen);
    win32::growScreen(machine, 1600, 1400);
    RECT r{};
    ASSERT_TRUE(GetWindowRect(GetDesktopWindow(), &r));
    EXPECT_EQ(r.right, 1600);
    EXPECT_EQ(r.bottom, 1400);
    EXPECT_EQ(screenPixels().pixel(5, 6), RGB(1, 2, 3)) << "a pixel drawn before stays";
    // Right and bottom edges are exclusive: a window to 1500, 1300 has its last pixel at 1499,
    // 1299. The pixel at 1550, 1350 lies past the window but inside the grown screen, so it has
    // the desktop colour.
    EXPECT_EQ(screenPixels().pixel(1499, 1299), RGB(10, 20, 30)) << "the window shows past the old edges";
    EXPECT_EQ(screenPixels().pixel(1550, 1350), kDesktopColour);
    // The position lies outside the old screen, so it would not come back unchanged if the cursor
    // were still held to the old edges.
    SetCursorPos(1590, 1390);
    POINT p{};
    ASSERT_TRUE(GetCursorPos(&p));
    EXPECT_EQ(p.x, 1590);
    EXPECT_EQ(p.y, 1390);
    // It never shrinks, and stops at the largest screen.
    win32::growScreen(machine, 800, 600);
    EXPECT_EQ(screenPixels().width(), 1600);
    // Width and height are treated separately: 100000 is cut to the limit, while 10 is below the
    // present 1400 and leaves the height alone.
    win32::growScreen(machine, 100000, 10);
    EXPECT_EQ(screenPixels().width(), win32::kLargestScreen);
    EXPECT_EQ(screenPixels().height(), 1400);
    (void)h;
}

TEST_F(ScreenDcTest, BothWaysOfAskingGiveTheScreenAndBothWaysOfReleasingGiveItBack) {
    struct Case {
        const char* name;
        HWND getWith;
        HWND releaseWith;
    };
    const HWND desktop = GetDesktopWindow();
    const Case cases[] = {
        {"0 / 0", 0, 0},
        {"0 / desktop", 0, desktop},
        {"desktop / 0", desktop, 0},
        {"desktop / desktop", desktop, desktop},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const HDC dc = GetDC(c.getWith);
        ASSERT_NE(dc, 0u);
        EXPECT_EQ(dcCount(), 1u);
        // It draws on the screen itself, at screen coordinates, to its far corner.
        const int x = 1279 - n, y = 1023 - n;
        // Each pass has its own pixel and its own red value (5, 15, 25, 35), so what an earlier
        // pass drew cannot satisfy a later check.
        const COLORREF colour = RGB(10 * n + 5, 200, 17);
        EXPECT_EQ(SetPixel(dc, x, y, colour), colour);
        EXPECT_EQ(screenPixels().pixel(x, y), colour);
        EXPECT_EQ(GetPixel(dc, x, y), colour);
        EXPECT_EQ(ReleaseDC(c.releaseWith, dc), 1);
        EXPECT_EQ(dcCount(), 0u);
        // Given back: the handle is dead.
        EXPECT_EQ(GetPixel(dc, x, y), CLR_INVALID);
        ++n;
    }
}

TEST_F(ScreenDcTest, ManyPairsLeaveNoDeviceContextTaken) {
    // As an outline drawn pixel by pixel does, once per pass, many passes over.
    for (int i = 0; i < 3000; ++i) {
        // Taking turns by 2 here and by 3 at the release covers all four pairings within the first
        // four passes: 0/desktop, desktop/0, 0/0 and desktop/desktop.
        const HDC dc = GetDC(i % 2 == 0 ? 0 : GetDesktopWindow());
        ASSERT_NE(dc, 0u);
        SetPixel(dc, i % 1280, i % 1024, RGB(255, 0, 0));
        // Stops at the first failed release, rather than reporting the same failure for thousands
        // of passes.
        ASSERT_EQ(ReleaseDC(i % 3 == 0 ? GetDesktopWindow() : 0, dc), 1);
    }
    EXPECT_EQ(dcCount(), 0u);
}

TEST_F(ScreenDcTest, ReleaseDCRefusesWhatIsNotAScreenOrWindowDC) {
    ColourWindow w(RGB(1, 1, 1));
    const HWND h = w.open(u"other", RECT{0, 0, 20, 20});
    const HDC screen = GetDC(0);
    // Another window's name does not give the screen's context back.
    EXPECT_EQ(ReleaseDC(h, screen), 0);
    EXPECT_EQ(dcCount(), 1u);
    // A memory DC is deleted, never released.
    const HDC mem = CreateCompatibleDC(screen);
    EXPECT_EQ(ReleaseDC(0, mem), 0);
    // Both contexts are still there, the screen's and the memory one: a refused release must not
    // free anything.
    EXPECT_EQ(dcCount(), 2u);
    EXPECT_TRUE(DeleteDC(mem));
    EXPECT_EQ(ReleaseDC(0, screen), 1);
    // Twice is once too many.
    EXPECT_EQ(ReleaseDC(0, screen), 0);
    EXPECT_EQ(dcCount(), 0u);
}

TEST_F(ScreenDcTest, SetPixelReturnsTheColourSet) {
    const HDC dc = GetDC(0);
    const COLORREF colours[] = {RGB(255, 0, 0),     RGB(0, 255, 0), RGB(0, 0, 255),  RGB(0, 0, 0),
                                RGB(255, 255, 255), RGB(1, 2, 3),   RGB(254, 128, 7)};
    int x = 40;
    for (COLORREF c : colours) {
        SCOPED_TRACE(c);
        EXPECT_EQ(SetPixel(dc, x, 50, c), c);
        EXPECT_EQ(GetPixel(dc, x, 50), c);
        // Only that pixel changed.
        EXPECT_EQ(GetPixel(dc, x + 1, 50), kDesktopColour);
        EXPECT_EQ(GetPixel(dc, x, 51), kDesktopColour);
        // Steps over the neighbour just checked. With a step of 1 the spots would still be fresh,
        // but a gap also keeps each coloured pixel apart from the next.
        x += 2;
    }
    ReleaseDC(0, dc);
}

TEST_F(ScreenDcTest, PixelsOffTheScreenAreNotDrawn) {
    const HDC dc = GetDC(0);
    const std::vector<std::uint8_t> before = screenBytes();
    // 1280 and 1024 are the first column and row outside, since the last ones inside are 1279 and
    // 1023. The far values catch an offset into the surface computed before the range check.
    const POINT outside[] = {{-1, 0},  {0, -1},       {1280, 0},    {0, 1024},  {1280, 1024},
                             {-5, -5}, {-32768, 100}, {100, 32767}, {2000, 500}};
    for (const POINT& p : outside) {
        SCOPED_TRACE(::testing::Message() << p.x << "," << p.y);
        EXPECT_EQ(SetPixel(dc, p.x, p.y, RGB(255, 0, 0)), CLR_INVALID);
        EXPECT_EQ(GetPixel(dc, p.x, p.y), CLR_INVALID);
    }
    // Comparing all bytes also catches a pixel that wrapped round, such as x = 1280 landing at the
    // start of the next row, which GetPixel at the same point would not reveal.
    EXPECT_TRUE(screenBytes() == before) << "an off-screen pixel changed the screen";
    ReleaseDC(0, dc);
}

TEST_F(ScreenDcTest, ScreenPixelsShowWhatWindowsPainted) {
    ColourWindow w(RGB(12, 34, 56));
    w.open(u"shown", RECT{300, 200, 400, 260});
    const HDC dc = GetDC(0);
    // The four points straddle the edges: 300 and 399 are the first and last columns painted, 299
    // and 400 the nearest ones outside.
    EXPECT_EQ(GetPixel(dc, 300, 200), RGB(12, 34, 56));
    EXPECT_EQ(GetPixel(dc, 399, 259), RGB(12, 34, 56));
    EXPECT_EQ(GetPixel(dc, 400, 259), kDesktopColour);
    EXPECT_EQ(GetPixel(dc, 299, 200), kDesktopColour);
    ReleaseDC(0, dc);
}

}  // namespace
}  // namespace win32test
