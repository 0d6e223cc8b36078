// Windows made, shown, repainted and destroyed through user32 alone, as the
// runtime's forms and the Notepad stand-in make theirs.
#include <array>
#include <optional>
#include <string>

#include "platform/win32/Screen.h"
#include "platform/win32/gdi32.h"
#include "platform/win32/kernel32.h"
#include "platform/win32/pixels/Surface.h"
#include "platform/win32/user/Frame.h"
#include "platform/win32/user/MessagePump.h"
#include "platform/win32/user/WindowClient.h"
#include "platform/win32/user32.h"
#include "tests/win32/MachineTest.h"

namespace win32test {
namespace {

// Takes windows through creation, showing, repainting and destruction, and checks the result by
// reading screen pixels, window rectangles and what a Painter recorded. topLevel hands the Painter
// to CreateWindowExW as the creation parameter, and the machine then calls paint or paintDamage on
// it. InvalidateRect only queues a repaint; UpdateWindow or pumpMessages carries it out, so a test
// has to call one of them before it looks for the result.
constexpr COLORREF kGreen = RGB(0, 200, 0);

// Paints itself green and keeps what the machine asked it to repaint.
class Painter : public win32::WindowClient {
public:
    // One flat colour means a single pixel read inside the window tells whether it reached the
    // screen. The count rises for full repaints only, since a partial one goes to paintDamage.
    void paint(HDC dc, int width, int height) override {
        ++wholePaints;
        win32::fillSolid(dc, RECT{0, 0, width, height}, kGreen);
    }
    // Draws nothing and keeps the rectangle, which is relative to the window: for a window at (10,
    // 10) the test gets back the same 20, 30, 40, 50 it invalidated.
    void paintDamage(HDC, int, int, const RECT& damage) override { lastDamage = damage; }

    int wholePaints = 0;
    std::optional<RECT> lastDamage;
};

// The parameter travels as an untyped pointer, so the Painter is first cast to the WindowClient
// base that the machine deals in. The default style of 0 leaves the window hidden until
// ShowWindow.
HWND topLevel(Painter& p, const char16_t* title, int x, int y, int width, int height, DWORD style = 0) {
    return CreateWindowExW(0, u"Painted", title, style, x, y, width, height, 0, 0, 0,
                           static_cast<win32::WindowClient*>(&p));
}

class WindowLifeTest : public MachineTest {
protected:
    COLORREF screenAt(int x, int y) { return win32::screenOf(machine).pixel(x, y); }
};

TEST_F(WindowLifeTest, ATopLevelWindowStartsHiddenAndShowWindowPaintsAndActivatesIt) {
    Painter p;
    const HWND h = topLevel(p, u"Окно", 100, 100, 200, 150);
    ASSERT_NE(h, 0u);
    EXPECT_EQ(FindWindowA("painted", ansi(u"окно").c_str()), h) << "class and title as given";
    RECT r{};
    ASSERT_TRUE(GetWindowRect(h, &r));
    // Right and bottom are one past the last pixel: 100 + 200 = 300 and 100 + 150 = 250.
    EXPECT_EQ((std::array{r.left, r.top, r.right, r.bottom}), (std::array{100, 100, 300, 250}));
    EXPECT_EQ(screenAt(150, 150), win32::kDesktopColour) << "not shown yet";
    EXPECT_EQ(p.wholePaints, 0);

    // ShowWindow returns whether the window was visible before the call, not whether it succeeded.
    EXPECT_FALSE(ShowWindow(h, SW_SHOWNORMAL));
    EXPECT_EQ(screenAt(150, 150), kGreen);
    EXPECT_EQ(GetForegroundWindow(), h);
    EXPECT_TRUE(ShowWindow(h, SW_SHOWNORMAL)) << "it was visible";

    EXPECT_TRUE(ShowWindow(h, SW_HIDE));
    EXPECT_EQ(screenAt(150, 150), win32::kDesktopColour);
    EXPECT_EQ(GetForegroundWindow(), 0u);
}

TEST_F(WindowLifeTest, ShowWindowLeavesTheActiveWindowForTheNoActivateCommands) {
    Painter first, second, third;
    const HWND a = topLevel(first, u"a", 0, 0, 50, 50, WS_VISIBLE);
    EXPECT_EQ(GetForegroundWindow(), a) << "WS_VISIBLE shows and activates";
    for (const int command : {SW_SHOWNOACTIVATE, SW_SHOWMINNOACTIVE}) {
        Painter& p = command == SW_SHOWNOACTIVATE ? second : third;
        const HWND h = topLevel(p, u"b", 60, 0, 50, 50);
        ShowWindow(h, command);
        // Both windows paint green, but this one starts at column 60 and the first ends at 50, so
        // green at (70, 10) can only come from this one.
        EXPECT_EQ(screenAt(70, 10), kGreen);
        EXPECT_EQ(GetForegroundWindow(), a) << command;
        // The window has to go before the next round, or its green would satisfy the next pixel
        // check.
        EXPECT_TRUE(DestroyWindow(h));
    }
}

TEST_F(WindowLifeTest, AChildBelongsToItsParentAndGoesWithIt) {
    Painter parent, child;
    const HWND top = topLevel(parent, u"top", 0, 0, 100, 100, WS_VISIBLE);
    const HWND edit = CreateWindowExW(0, u"Edit", nullptr, WS_CHILD | WS_VISIBLE, 5, 6, 40, 30, top, 0, 0,
                                      static_cast<win32::WindowClient*>(&child));
    ASSERT_NE(edit, 0u);
    EXPECT_EQ(FindWindowExA(top, 0, "Edit", nullptr), edit);
    EXPECT_EQ(FindWindowA("Edit", nullptr), 0u) << "a child is not among the top-level windows";
    RECT r{};
    ASSERT_TRUE(GetWindowRect(edit, &r));
    // The parent stands at the screen's corner, so the child's (5, 6) is also its screen position:
    // 5 + 40 = 45 and 6 + 30 = 36.
    EXPECT_EQ((std::array{r.left, r.top, r.right, r.bottom}), (std::array{5, 6, 45, 36}));

    EXPECT_TRUE(DestroyWindow(top));
    EXPECT_FALSE(IsWindow(top));
    EXPECT_FALSE(IsWindow(edit));
    EXPECT_FALSE(DestroyWindow(top)) << "a stale handle";
    EXPECT_EQ(screenAt(50, 50), win32::kDesktopColour);

    // Cleared so that the code read below can only come from the refused creation.
    SetLastError(0);
    EXPECT_EQ(CreateWindowExW(0, u"Edit", nullptr, WS_CHILD, 0, 0, 10, 10, top, 0, 0, nullptr), 0u);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
}

TEST_F(WindowLifeTest, InvalidateRectRepaintsThePartOrTheWholeAtTheNextUpdate) {
    Painter p;
    const HWND h = topLevel(p, u"w", 10, 10, 120, 80, WS_VISIBLE);
    UpdateWindow(h);  // the caption's change on activation
    // Counted after the update above has used up the repaint left by activation, so that one is
    // not mistaken for a later one.
    const int before = p.wholePaints;
    const RECT part{20, 30, 40, 50};
    ASSERT_TRUE(InvalidateRect(h, &part, FALSE));
    EXPECT_FALSE(p.lastDamage) << "nothing is painted before the update";
    UpdateWindow(h);
    ASSERT_TRUE(p.lastDamage);
    EXPECT_EQ((std::array{p.lastDamage->left, p.lastDamage->top, p.lastDamage->right, p.lastDamage->bottom}),
              (std::array{20, 30, 40, 50}));
    EXPECT_EQ(p.wholePaints, before);

    // A null rectangle means the whole window, which goes to paint instead of paintDamage.
    ASSERT_TRUE(InvalidateRect(h, nullptr, TRUE));
    win32::pumpMessages(machine);
    EXPECT_EQ(p.wholePaints, before + 1);
    EXPECT_FALSE(InvalidateRect(0x7777, nullptr, FALSE));
}

TEST_F(WindowLifeTest, TheClientAreaIsTheWholeWindowAndTheTitleReadsBackInFull) {
    Painter p;
    const HWND h = topLevel(p, u"TEXT - Блокнот", 30, 40, 348, 298);
    // Filled with ones so that the zeros expected below must have been written by the call.
    RECT client{1, 1, 1, 1};
    ASSERT_TRUE(GetClientRect(h, &client));
    EXPECT_EQ((std::array{client.left, client.top, client.right, client.bottom}), (std::array{0, 0, 348, 298}));
    EXPECT_FALSE(GetClientRect(0x7777, &client));

    // Four letters, a space, a dash, a space and seven Cyrillic letters make 14 UTF-16 units,
    // without the terminator.
    EXPECT_EQ(GetWindowTextLengthW(h), 14);
    char16_t text[32];
    EXPECT_EQ(GetWindowTextW(h, text, 32), 14);
    EXPECT_EQ(std::u16string(text), u"TEXT - Блокнот");
    EXPECT_EQ(GetWindowTextW(h, text, 5), 4) << "cut to the buffer, room left for the end";
    EXPECT_EQ(std::u16string(text), u"TEXT");
    EXPECT_EQ(GetWindowTextLengthW(0x7777), 0);
}

}  // namespace
}  // namespace win32test
