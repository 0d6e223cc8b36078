// The z-order, the active window and the style bits as a program reads and
// changes them through user32.
#include <vector>

#include "platform/win32/Screen.h"
#include "platform/win32/kernel32.h"
#include "platform/win32/pixels/Surface.h"
#include "platform/win32/user32.h"
#include "tests/win32/ColourWindow.h"
#include "tests/win32/MachineTest.h"
#include "tests/win32/ZOrder.h"

namespace win32test {
namespace {

// Checks window order, activation and style bits on three solid-colour windows that the fixture
// opens in a fixed sequence. A test starts with upper, middle, lower from the top down and with
// nothing active, then changes that through user32 and reads it back with GetWindow,
// topLevelWindows and screen pixels. Lower and middle overlap in the square from 100 to 200, where
// the pixel colour tells which one is higher; upper stands apart from both. Refused calls are told
// from ordinary zero results by the last error, which is cleared beforehand.
constexpr HWND kNeverIssued = 0x7FFF0001u;

class WindowOrderTest : public MachineTest {
protected:
    // A newly opened window goes on top, so the opening sequence sets the starting z-order the
    // tests rely on. Swapping these lines changes their expected lists.
    WindowOrderTest() {
        lower = lowerWindow.open(u"lower", RECT{0, 0, 200, 200});
        middle = middleWindow.open(u"middle", RECT{100, 100, 300, 300});
        upper = upperWindow.open(u"upper", RECT{400, 0, 500, 100});
    }

    HWND child(HWND parent, const char16_t* className) {
        // The children share one client, since the tests look at their handles, order and styles
        // and never at their pixels.
        return CreateWindowExW(0, className, nullptr, WS_CHILD, 0, 0, 10, 10, parent, 0, 0,
                               static_cast<win32::WindowClient*>(&childWindow));
    }
    COLORREF screenAt(int x, int y) { return win32::screenOf(machine).pixel(x, y); }

    ColourWindow lowerWindow{RGB(10, 0, 0)}, middleWindow{RGB(0, 10, 0)}, upperWindow{RGB(0, 0, 10)};
    ColourWindow childWindow{RGB(1, 1, 1)};
    HWND lower = 0, middle = 0, upper = 0;
};

TEST_F(WindowOrderTest, GetWindowWalksTheTopLevelWindowsTopToBottomHiddenOnesIncluded) {
    // Hidden before the walk, so the checks show that order does not depend on visibility.
    ShowWindow(middle, SW_HIDE);
    EXPECT_EQ(GetTopWindow(0), upper);
    EXPECT_EQ(GetTopWindow(GetDesktopWindow()), upper);
    EXPECT_EQ(GetWindow(GetDesktopWindow(), GW_CHILD), upper);
    EXPECT_EQ(topLevelWindows(), (std::vector<HWND>{upper, middle, lower}));
    EXPECT_EQ(GetWindow(lower, GW_HWNDPREV), middle);
    EXPECT_EQ(GetWindow(upper, GW_HWNDPREV), 0u);
    EXPECT_EQ(GetWindow(middle, GW_HWNDFIRST), upper);
    EXPECT_EQ(GetWindow(middle, GW_HWNDLAST), lower);
    EXPECT_EQ(GetWindow(middle, GW_OWNER), 0u) << "no window has an owner";
    EXPECT_EQ(GetWindow(middle, GW_CHILD), 0u) << "no children";
    EXPECT_EQ(GetWindow(middle, 77), 0u) << "an unknown command";
    EXPECT_EQ(GetWindow(GetDesktopWindow(), GW_HWNDNEXT), 0u) << "the desktop window stands alone";

    // A top-most window heads the order.
    SetWindowPos(lower, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // Only lower changes place, from last to first; upper and middle keep their order relative to
    // each other.
    EXPECT_EQ(topLevelWindows(), (std::vector<HWND>{lower, upper, middle}));
    ASSERT_TRUE(DestroyWindow(upper));
    EXPECT_EQ(topLevelWindows(), (std::vector<HWND>{lower, middle}));

    SetLastError(0);
    // Zero also marks the end of the list, as for the desktop window above, so the error code is
    // what tells a destroyed handle apart.
    EXPECT_EQ(GetWindow(upper, GW_HWNDNEXT), 0u);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
}

TEST_F(WindowOrderTest, AWindowsChildrenStandInTheOrderTheyWereMade) {
    const HWND a = child(middle, u"Edit");
    const HWND b = child(middle, u"Button");
    const HWND c = child(middle, u"Edit");
    // Children run opposite to top-level windows: the first one made heads the list, and newer
    // ones follow it.
    EXPECT_EQ(GetTopWindow(middle), a);
    EXPECT_EQ(GetWindow(middle, GW_CHILD), a);
    EXPECT_EQ(GetWindow(a, GW_HWNDNEXT), b);
    EXPECT_EQ(GetWindow(b, GW_HWNDNEXT), c);
    EXPECT_EQ(GetWindow(c, GW_HWNDNEXT), 0u);
    EXPECT_EQ(GetWindow(c, GW_HWNDPREV), b);
    EXPECT_EQ(GetWindow(b, GW_HWNDFIRST), a);
    EXPECT_EQ(GetWindow(b, GW_HWNDLAST), c);
    EXPECT_EQ(topLevelWindows(), (std::vector<HWND>{upper, middle, lower})) << "children are not top-level";

    ASSERT_TRUE(DestroyWindow(b));
    // Removing b joins its neighbours, so the walk goes from a straight to c.
    EXPECT_EQ(GetWindow(a, GW_HWNDNEXT), c);
}

TEST_F(WindowOrderTest, SetActiveWindowActivatesRaisesAndGivesThePreviousOne) {
    EXPECT_EQ(GetForegroundWindow(), 0u) << "the windows were shown without activation";
    // The point (150, 150) lies in both lower and middle, so it shows whichever is higher.
    EXPECT_EQ(screenAt(150, 150), RGB(0, 10, 0));

    EXPECT_EQ(SetActiveWindow(lower), 0u) << "nothing was active";
    EXPECT_EQ(GetForegroundWindow(), lower);
    EXPECT_EQ(GetFocus(), lower);
    EXPECT_EQ(GetTopWindow(0), lower);
    EXPECT_EQ(screenAt(150, 150), RGB(10, 0, 0)) << "its pixels now lie above the window it overlaps";
    // Lower ends at 200, so (250, 250) belongs to middle alone and keeps its colour.
    EXPECT_EQ(screenAt(250, 250), RGB(0, 10, 0));

    EXPECT_EQ(SetActiveWindow(middle), lower);
    EXPECT_EQ(GetForegroundWindow(), middle);
    EXPECT_EQ(screenAt(150, 150), RGB(0, 10, 0));

    // A normal window activated stays below the top-most band.
    SetWindowPos(upper, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // The previous window is middle and not upper, because SWP_NOACTIVATE raised upper without
    // making it active.
    EXPECT_EQ(SetActiveWindow(lower), middle);
    EXPECT_EQ(topLevelWindows(), (std::vector<HWND>{upper, lower, middle}));
}

TEST_F(WindowOrderTest, SetActiveWindowRefusesWhatIsNotATopLevelWindow) {
    // Something has to be active first, so that a refusal can be seen to leave the foreground and
    // the focus where they were.
    SetActiveWindow(middle);
    const HWND edit = child(middle, u"Edit");
    for (const HWND h : {edit, kNeverIssued}) {
        SCOPED_TRACE(h);
        SetLastError(0);
        // SetActiveWindow also gives zero when nothing was active before, so the error code is
        // checked along with it.
        EXPECT_EQ(SetActiveWindow(h), 0u);
        EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
        EXPECT_EQ(GetForegroundWindow(), middle);
        EXPECT_EQ(GetFocus(), middle);
    }
}

TEST_F(WindowOrderTest, GetWindowLongWGivesTheStylesTheMachineKeeps) {
    const HWND edit = child(middle, u"Edit");
    ShowWindow(upper, SW_HIDE);
    SetWindowPos(lower, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    struct Case {
        const char* name;
        HWND window;
        DWORD style;
        DWORD exStyle;
    };
    // These are the styles the machine reports, not an echo of the creation flags: child passes
    // WS_CHILD alone, yet the edit reads back with WS_VISIBLE as well. The hidden and top-most
    // rows follow from the two calls above.
    const Case cases[] = {
        {"shown", middle, WS_VISIBLE, 0},
        {"hidden", upper, 0, 0},
        {"top-most", lower, WS_VISIBLE, WS_EX_TOPMOST},
        {"child", edit, WS_CHILD | WS_VISIBLE, 0},
        {"desktop", GetDesktopWindow(), WS_VISIBLE, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(static_cast<DWORD>(GetWindowLongW(c.window, GWL_STYLE)), c.style);
        EXPECT_EQ(static_cast<DWORD>(GetWindowLongW(c.window, GWL_EXSTYLE)), c.exStyle);
    }

    SetLastError(0);
    // Zero is a valid style too, as the hidden window shows, so only the last error marks the
    // refused index.
    EXPECT_EQ(GetWindowLongW(middle, -4), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_INDEX);
    SetLastError(0);
    EXPECT_EQ(GetWindowLongW(kNeverIssued, GWL_STYLE), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
}

}  // namespace
}  // namespace win32test
