// Synthesised input waits in the machine's queue until messages are pumped,
// then reaches the window the system would give it to.
#include <vector>

#include "platform/win32/Screen.h"
#include "platform/win32/pixels/Surface.h"
#include "platform/win32/types/GdiTypes.h"
#include "platform/win32/user/MessagePump.h"
#include "platform/win32/user32.h"
#include "tests/win32/ColourWindow.h"
#include "tests/win32/MachineTest.h"

namespace win32test {
namespace {

using Key = ColourWindow::Key;
using Mouse = ColourWindow::Mouse;
using win32::MouseButton;

// Queues synthesised keys, clicks and posted messages, pumps them, and compares what the
// ColourWindow objects recorded. Focus, window order and cursor position are machine state shared
// by the windows of a test, so the order of opening, activating and pumping decides who receives
// what. Several tests check the records before pumping as well, to show that nothing is delivered
// early.
class InputTest : public MachineTest {
protected:
    // The cursor is placed first because the button events carry no position of their own. Nothing
    // is pumped here, so a click leaves two events waiting.
    void click(int x, int y) {
        SetCursorPos(x, y);
        mouse_event(MOUSEEVENTF_LEFTDOWN, 0, 0, 0, 0);
        mouse_event(MOUSEEVENTF_LEFTUP, 0, 0, 0, 0);
    }
};

TEST_F(InputTest, KeyStrokesWaitForThePumpAndGoToTheFocusWindow) {
    ColourWindow focused(RGB(1, 1, 1)), other(RGB(2, 2, 2));
    const HWND hf = focused.open(u"focused", RECT{0, 0, 100, 100});
    const HWND ho = other.open(u"other", RECT{200, 0, 300, 100});
    SetActiveWindow(hf);
    // Above, but without the focus.
    SetWindowPos(ho, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // Order and focus now point to different windows, so the keys show which of the two decides.
    ASSERT_EQ(GetTopWindow(0), ho);
    ASSERT_EQ(GetFocus(), hf);

    keybd_event(VK_NEXT, 0, 0, 0);
    keybd_event(VK_NEXT, 0, KEYEVENTF_KEYUP, 0);
    EXPECT_TRUE(focused.keys.empty()) << "delivered before anyone pumped";

    EXPECT_EQ(win32::pumpMessages(machine), 2);
    EXPECT_EQ(focused.keys, (std::vector<Key>{{VK_NEXT, true}, {VK_NEXT, false}}));
    EXPECT_TRUE(other.keys.empty());

    // The queue is empty now: pumping again delivers nothing twice.
    EXPECT_EQ(win32::pumpMessages(machine), 0);
    EXPECT_EQ(focused.keys.size(), 2u);
}

TEST_F(InputTest, KeysFollowTheFocusAtPumpTime) {
    ColourWindow first(RGB(1, 1, 1)), second(RGB(2, 2, 2));
    const HWND h1 = first.open(u"first", RECT{0, 0, 100, 100});
    const HWND h2 = second.open(u"second", RECT{200, 0, 300, 100});
    SetActiveWindow(h1);
    keybd_event(VK_DOWN, 0, 0, 0);
    win32::pumpMessages(machine);
    // No SWP_NOACTIVATE flag is given, so the call also moves the focus. The first key has to be
    // pumped before it, or it would go to the second window too.
    SetWindowPos(h2, HWND_TOPMOST, 10, 10, 348, 298, 0);
    keybd_event(VK_UP, 0, 0, 0);
    win32::pumpMessages(machine);
    EXPECT_EQ(first.keys, (std::vector<Key>{{VK_DOWN, true}}));
    EXPECT_EQ(second.keys, (std::vector<Key>{{VK_UP, true}}));
}

TEST_F(InputTest, KeysWithNoFocusWindowAreDropped) {
    ColourWindow w(RGB(1, 1, 1));
    w.open(u"unfocused", RECT{0, 0, 100, 100});
    ASSERT_EQ(GetFocus(), 0u);
    keybd_event(VK_NEXT, 0, 0, 0);
    // The event is taken from the queue and counted although no window receives it.
    EXPECT_EQ(win32::pumpMessages(machine), 1);
    EXPECT_TRUE(w.keys.empty());
}

TEST_F(InputTest, AClickGoesToTheWindowUnderTheCursorAndActivatesIt) {
    ColourWindow lower(RGB(1, 1, 1)), upper(RGB(2, 2, 2));
    const HWND hl = lower.open(u"lower", RECT{100, 100, 300, 300});
    const HWND hu = upper.open(u"upper", RECT{200, 200, 400, 400});
    SetActiveWindow(hu);

    click(150, 120);
    EXPECT_TRUE(lower.mouse.empty()) << "delivered before anyone pumped";
    EXPECT_EQ(win32::pumpMessages(machine), 2);
    // Positions are relative to the window: 150 - 100 = 50 and 120 - 100 = 20.
    EXPECT_EQ(lower.mouse, (std::vector<Mouse>{{MouseButton::LeftDown, 50, 20}, {MouseButton::LeftUp, 50, 20}}));
    EXPECT_TRUE(upper.mouse.empty());
    EXPECT_EQ(GetFocus(), hl);
    EXPECT_EQ(GetForegroundWindow(), hl);
    EXPECT_EQ(GetTopWindow(0), hl) << "the clicked window comes to the top";
    // Both windows cover (250, 250), so the lower window's colour there shows that the screen was
    // redrawn in the new order.
    EXPECT_EQ(win32::screenOf(machine).pixel(250, 250), RGB(1, 1, 1));

    // Where both lie, the one on top gets it.
    click(250, 250);
    win32::pumpMessages(machine);
    // Two events from the first click and two from this one.
    EXPECT_EQ(lower.mouse.size(), 4u);
    EXPECT_TRUE(upper.mouse.empty());

    // The lower window ends at 300, so only the upper one lies here, and 350 - 200 gives 150 in
    // both directions.
    click(350, 350);
    win32::pumpMessages(machine);
    EXPECT_EQ(upper.mouse, (std::vector<Mouse>{{MouseButton::LeftDown, 150, 150}, {MouseButton::LeftUp, 150, 150}}));
    EXPECT_EQ(GetFocus(), hu);
}

TEST_F(InputTest, TheCursorStaysOnTheScreen) {
    POINT p{};
    SetCursorPos(5000, -20);
    ASSERT_TRUE(GetCursorPos(&p));
    // A position outside is moved to the nearest edge: 5000 becomes the last column, 1279, and -20
    // becomes row 0.
    EXPECT_EQ(p.x, 1279);
    EXPECT_EQ(p.y, 0);
    SetCursorPos(640, 512);
    GetCursorPos(&p);
    EXPECT_EQ(p.x, 640);
    EXPECT_EQ(p.y, 512);
}

TEST_F(InputTest, PostedCloseIsHandledAtPumpTime) {
    ColourWindow w(RGB(1, 1, 1)), other(RGB(2, 2, 2));
    const HWND h = w.open(u"closing", RECT{0, 0, 100, 100});
    other.open(u"staying", RECT{200, 0, 300, 100});
    EXPECT_TRUE(PostMessageW(h, WM_CLOSE, 0, 0));
    EXPECT_EQ(w.closes, 0);
    win32::pumpMessages(machine);
    EXPECT_EQ(w.closes, 1);
    EXPECT_EQ(other.closes, 0);
    // The message was used up by the first pump, so a second one must not close the window again.
    win32::pumpMessages(machine);
    EXPECT_EQ(w.closes, 1);
}

}  // namespace
}  // namespace win32test
