// Top-level windows: finding them by title, placing them, and what they
// paint onto the screen.
#include <string>
#include <vector>

#include "platform/win32/Screen.h"
#include "platform/win32/gdi32.h"
#include "platform/win32/pixels/Surface.h"
#include "platform/win32/user/MessagePump.h"
#include "platform/win32/user32.h"
#include "tests/win32/ColourWindow.h"
#include "tests/win32/MachineTest.h"
#include "tests/win32/ZOrder.h"

namespace win32test {
namespace {

using win32::kDesktopColour;

// Checks top-level windows through what ends up on the screen: which title finds them, where they
// are placed, and which pixels show as they are raised, moved, hidden or repainted. ColourWindow
// clients paint one flat colour, so a pixel just inside or outside an edge proves both position
// and stacking. drawOnScreen puts stray pixels over a window, and their survival or loss tells
// whether it was repainted. A repaint takes two steps, marking with InvalidateRect and then
// painting through the pump or UpdateWindow.
constexpr COLORREF kRed = RGB(255, 0, 0);

class WindowTest : public MachineTest {
protected:
    COLORREF screenAt(int x, int y) { return win32::screenOf(machine).pixel(x, y); }
    void drawOnScreen(int x, int y, COLORREF c) {
        // The screen's own device context draws over whatever window lies there without telling
        // it, so the pixel stays until something repaints that spot. ReleaseDC takes the same null
        // window that GetDC was given.
        const HDC dc = GetDC(0);
        SetPixel(dc, x, y, c);
        ReleaseDC(0, dc);
    }
    void repaint(HWND h) {
        // This only marks the window as needing paint; the pump below does the painting, and the
        // screen is unchanged in between.
        InvalidateRect(h, nullptr, FALSE);
        win32::pumpMessages(machine);
    }
};

TEST_F(WindowTest, FindWindowAComparesTitlesWithoutRegardToCase) {
    EXPECT_EQ(FindWindowA(nullptr, ansi(u"TEXT - Блокнот").c_str()), 0u) << "no window yet";

    // The first decoy's title is the target's plus one character and the second is unrelated, so
    // the target has to be told apart by its whole title.
    ColourWindow decoy1(RGB(1, 1, 1)), target(RGB(2, 2, 2)), decoy2(RGB(3, 3, 3));
    decoy1.open(u"TEXT - Блокнот2", RECT{0, 0, 10, 10});
    const HWND h = target.open(u"TEXT - Блокнот", RECT{20, 0, 30, 10});
    decoy2.open(u"Другое окно", RECT{40, 0, 50, 10});

    // The title crosses the ...A function in code page 1251.
    EXPECT_EQ(ansi(u"TEXT - Блокнот"), "TEXT - \xC1\xEB\xEE\xEA\xED\xEE\xF2");

    struct Case {
        const char16_t* query;
        bool found;
    };
    // The hits differ in letter case alone, Latin and Cyrillic alike. Among the misses, one lacks
    // the last letter, one doubles a space, one lacks the start and others add a character at the
    // end, so a partial match is not enough.
    const Case cases[] = {
        {u"TEXT - Блокнот", true},    {u"text - блокнот", true},
        {u"TEXT - БЛОКНОТ", true},    {u"tExT - бЛоКнОт", true},
        {u"TEXT - Блокно", false},    {u"TEXT -  Блокнот", false},
        {u"Блокнот", false},          {u"TEXT - Блокнот ", false},
        {u"TEXT - Блокнот2x", false}, {u"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(win32::utf16ToUtf8(c.query));
        EXPECT_EQ(FindWindowA(nullptr, ansi(c.query).c_str()), c.found ? h : 0u);
    }
    EXPECT_EQ(FindWindowA(nullptr, ansi(u"другое ОКНО").c_str()), decoy2.hwnd);

    ASSERT_TRUE(DestroyWindow(h));
    EXPECT_EQ(FindWindowA(nullptr, ansi(u"TEXT - Блокнот").c_str()), 0u) << "a destroyed window is not found";
}

TEST_F(WindowTest, SetWindowPosTopMostMovesSizesRaisesAndActivates) {
    ColourWindow target(RGB(0, 200, 0)), a(RGB(200, 0, 0)), b(RGB(0, 0, 200));
    const HWND t = target.open(u"target", RECT{400, 400, 500, 500});
    const HWND ha = a.open(u"a", RECT{0, 0, 380, 380});
    const HWND hb = b.open(u"b", RECT{200, 200, 600, 600});
    // Gives the focus to another window first, so that the later check proves SetWindowPos moved
    // it.
    SetActiveWindow(hb);
    ASSERT_EQ(GetFocus(), hb);

    // With no flags set, this one call moves, sizes, reorders and activates. The last two numbers
    // are a size and not a corner: 10 + 348 = 358 and 10 + 298 = 308.
    EXPECT_TRUE(SetWindowPos(t, HWND_TOPMOST, 10, 10, 348, 298, 0));

    RECT r{};
    ASSERT_TRUE(GetWindowRect(t, &r));
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.top, 10);
    EXPECT_EQ(r.right, 358);
    EXPECT_EQ(r.bottom, 308);
    EXPECT_EQ(GetTopWindow(0), t);
    EXPECT_EQ(GetWindowLongW(t, GWL_EXSTYLE) & WS_EX_TOPMOST, WS_EX_TOPMOST);
    EXPECT_EQ(GetFocus(), t);
    EXPECT_EQ(GetForegroundWindow(), t);
    // Its pixels lie above both windows it overlaps.
    EXPECT_EQ(screenAt(10, 10), RGB(0, 200, 0));
    // The last pixel inside, one short of the right and bottom edges at 358 and 308.
    EXPECT_EQ(screenAt(357, 307), RGB(0, 200, 0));
    EXPECT_EQ(screenAt(250, 250), RGB(0, 200, 0));
    // The first pixel past the corner. Both a and b cover it, and b is the higher of the two, so
    // blue shows.
    EXPECT_EQ(screenAt(358, 308), RGB(0, 0, 200));
    EXPECT_EQ(screenAt(370, 370), RGB(0, 0, 200));
    // Its old place shows what lies beneath.
    EXPECT_EQ(screenAt(450, 450), RGB(0, 0, 200));
    EXPECT_EQ(screenAt(550, 620), kDesktopColour);

    // Normal windows brought to the top stay below the top-most band.
    EXPECT_TRUE(SetWindowPos(ha, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE));
    // Top-most and normal windows form separate bands: HWND_TOP lifts a over b but not over the
    // target.
    EXPECT_EQ(topLevelWindows(), (std::vector<HWND>{t, ha, hb}));
    EXPECT_EQ(screenAt(250, 250), RGB(0, 200, 0));
    EXPECT_EQ(screenAt(357, 307), RGB(0, 200, 0));
    // Outside the target but inside both a and b, so the change from blue to red shows that a now
    // lies above b.
    EXPECT_EQ(screenAt(370, 370), RGB(200, 0, 0));
    // Activation is separate from order: without SWP_NOACTIVATE the focus goes to a, though the
    // target still lies above it.
    EXPECT_EQ(GetFocus(), ha);
}

TEST_F(WindowTest, AShownWindowPaintsItsPictureOntoTheScreen) {
    ColourWindow w(RGB(12, 34, 56));
    // Created directly with style 0, so it starts hidden and the first paint can be tied to
    // ShowWindow.
    const HWND h = CreateWindowExW(0, ColourWindow::kClassName, u"later", 0, 50, 60, 100, 50, 0, 0, 0,
                                   static_cast<win32::WindowClient*>(&w));
    EXPECT_EQ(screenAt(60, 70), kDesktopColour) << "not shown yet";
    ShowWindow(h, SW_SHOWNOACTIVATE);
    EXPECT_EQ(w.paints, 1);
    EXPECT_EQ(screenAt(50, 60), RGB(12, 34, 56));
    // The window spans 50 to 150 across and 60 to 110 down with the far edges excluded, so this is
    // its last pixel and the next two points lie just outside.
    EXPECT_EQ(screenAt(149, 109), RGB(12, 34, 56));
    EXPECT_EQ(screenAt(150, 109), kDesktopColour);
    EXPECT_EQ(screenAt(149, 110), kDesktopColour);
    ShowWindow(h, SW_HIDE);
    EXPECT_EQ(screenAt(60, 70), kDesktopColour) << "hidden again";
}

TEST_F(WindowTest, PixelsDrawnOnTheScreenStayUntilTheWindowRepaints) {
    ColourWindow w(RGB(90, 90, 90));
    const HWND h = w.open(u"canvas", RECT{100, 100, 300, 200});
    drawOnScreen(150, 150, kRed);
    // The window's first corner pixel, so the later repaint has to reach the very edge.
    drawOnScreen(100, 100, kRed);
    win32::pumpMessages(machine);
    EXPECT_EQ(screenAt(150, 150), kRed) << "nothing asked the window to repaint";
    EXPECT_EQ(screenAt(100, 100), kRed);
    repaint(h);
    EXPECT_EQ(screenAt(150, 150), RGB(90, 90, 90));
    EXPECT_EQ(screenAt(100, 100), RGB(90, 90, 90));
}

TEST_F(WindowTest, UpdateWindowPaintsWhatWaitsAndLeavesInputQueued) {
    ColourWindow w(RGB(90, 90, 90));
    const HWND h = w.open(u"canvas", RECT{100, 100, 300, 200});
    // Opening has already painted the window, so later counts are compared with this one and not
    // with zero.
    const int paints = w.paints;
    drawOnScreen(150, 150, kRed);
    EXPECT_TRUE(UpdateWindow(h));
    EXPECT_EQ(w.paints, paints) << "nothing waited to be painted";
    EXPECT_EQ(screenAt(150, 150), kRed);

    InvalidateRect(h, nullptr, FALSE);
    // Queued between the invalidation and the update, so an update that ran the whole message
    // queue would deliver the key and fail the check below.
    keybd_event(VK_NEXT, 0, 0, 0);
    EXPECT_TRUE(UpdateWindow(h));
    EXPECT_EQ(w.paints, paints + 1);
    EXPECT_EQ(screenAt(150, 150), RGB(90, 90, 90));
    EXPECT_TRUE(w.keys.empty()) << "the key waits for the pump";
    EXPECT_FALSE(UpdateWindow(0x7FFF0001u));
}

TEST_F(WindowTest, AWindowAboveCoversOneBelow) {
    ColourWindow lower(RGB(0, 100, 0)), upper(RGB(0, 0, 100));
    const HWND hl = lower.open(u"lower", RECT{100, 100, 300, 300});
    upper.open(u"upper", RECT{200, 200, 400, 400});
    EXPECT_EQ(screenAt(250, 250), RGB(0, 0, 100));
    EXPECT_EQ(screenAt(150, 150), RGB(0, 100, 0));
    // Lower's last column, one row above the upper window's top edge at 200, so it is still
    // uncovered.
    EXPECT_EQ(screenAt(299, 199), RGB(0, 100, 0));
    // Repainting the lower window does not paint over the upper one.
    const int paintsBefore = lower.paints;
    repaint(hl);
    EXPECT_EQ(lower.paints, paintsBefore + 1);
    EXPECT_EQ(screenAt(250, 250), RGB(0, 0, 100));
    // The overlap starts exactly here: (200, 200) is upper's first pixel and (199, 199) is still
    // lower's.
    EXPECT_EQ(screenAt(200, 200), RGB(0, 0, 100));
    EXPECT_EQ(screenAt(199, 199), RGB(0, 100, 0));
}

TEST_F(WindowTest, MovingAWindowRepaintsWhatItUncovers) {
    ColourWindow lower(RGB(0, 100, 0)), upper(RGB(0, 0, 100));
    lower.open(u"lower", RECT{100, 100, 300, 300});
    const HWND hu = upper.open(u"upper", RECT{200, 200, 400, 400});
    drawOnScreen(390, 390, kRed);  // straight onto the screen, over the upper window

    // SWP_NOSIZE and SWP_NOZORDER make the call ignore the two zeros and HWND_TOP, so only the
    // position changes and the far corner becomes (800, 700).
    EXPECT_TRUE(SetWindowPos(hu, HWND_TOP, 600, 500, 0, 0, SWP_NOSIZE | SWP_NOZORDER));
    RECT r{};
    GetWindowRect(hu, &r);
    EXPECT_EQ(r.left, 600);
    EXPECT_EQ(r.top, 500);
    EXPECT_EQ(r.right, 800);
    EXPECT_EQ(r.bottom, 700);
    EXPECT_EQ(screenAt(250, 250), RGB(0, 100, 0)) << "the lower window shows again";
    EXPECT_EQ(screenAt(350, 350), kDesktopColour) << "the desktop shows again";
    // This point was under the upper window's old place but beyond the lower one, which ends at
    // 300, so the desktop itself has to be redrawn here.
    EXPECT_EQ(screenAt(390, 390), kDesktopColour) << "the stray pixel went with the repaint";
    EXPECT_EQ(screenAt(600, 500), RGB(0, 0, 100));
    EXPECT_EQ(screenAt(799, 699), RGB(0, 0, 100));
}

TEST_F(WindowTest, AWindowPartlyOffTheScreenShowsItsVisiblePart) {
    ColourWindow w(RGB(70, 80, 90));
    const HWND h = w.open(u"edge", RECT{100, 100, 200, 200});
    // At left -50 and 100 wide the window covers columns -50 to 49, so column 49 is its last and
    // column 50 is desktop.
    EXPECT_TRUE(SetWindowPos(h, HWND_TOP, -50, 1000, 0, 0, SWP_NOSIZE));
    EXPECT_EQ(screenAt(0, 1000), RGB(70, 80, 90));
    EXPECT_EQ(screenAt(49, 1023), RGB(70, 80, 90));
    EXPECT_EQ(screenAt(50, 1000), kDesktopColour);
    EXPECT_EQ(screenAt(150, 150), kDesktopColour);
    repaint(h);
    EXPECT_EQ(screenAt(0, 1023), RGB(70, 80, 90));
}

TEST_F(WindowTest, GetWindowTextAGivesTheTitleInTheCodePage) {
    ColourWindow w(RGB(1, 1, 1));
    const HWND h = w.open(u"TEXT - Блокнот", RECT{0, 0, 10, 10});
    char text[64] = {};
    // Code page 1251 holds each Cyrillic letter in one byte, so the byte count equals the 14
    // characters of the title.
    EXPECT_EQ(GetWindowTextA(h, text, sizeof text), 14);
    EXPECT_STREQ(text, "TEXT - \xC1\xEB\xEE\xEA\xED\xEE\xF2");
    char small[5] = {};
    // Four characters and the terminator fill the five bytes; the terminator is not counted.
    EXPECT_EQ(GetWindowTextA(h, small, sizeof small), 4);
    EXPECT_STREQ(small, "TEXT");
}

}  // namespace
}  // namespace win32test
