// Child windows and the messages sent to them: found by class within their
// parent, answering at once, placed in their parent's coordinates, and gone
// with their parent.
#include <vector>

#include "platform/win32/ObjectTable.h"
#include "platform/win32/Screen.h"
#include "platform/win32/kernel32.h"
#include "platform/win32/pixels/Surface.h"
#include "platform/win32/types/GdiTypes.h"
#include "platform/win32/user/InputQueue.h"
#include "platform/win32/user/MessagePump.h"
#include "platform/win32/user32.h"
#include "tests/win32/ColourWindow.h"
#include "tests/win32/MachineTest.h"
#include "tests/win32/ZOrder.h"

namespace win32test {
namespace {

// A child's handler: records what it is sent and answers with a number of its own.
class Recorder : public win32::WindowClient {
public:
    // The defaulted equality lets a test compare the whole list of received messages with an
    // expected one, which checks count, order and arguments together.
    struct Sent {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        bool operator==(const Sent&) const = default;
    };
    // Each recorder in the fixture gets a different answer, so a returned number tells which
    // handler was reached.
    explicit Recorder(LRESULT answer) : answer_(answer) {}
    void paint(HDC, int, int) override { ++paints; }
    LRESULT onMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
        sent.push_back(Sent{message, wParam, lParam});
        return answer_;
    }
    void onClose() override { ++closes; }

    std::vector<Sent> sent;
    int paints = 0;
    int closes = 0;

private:
    LRESULT answer_;
};

class ChildWindowTest : public MachineTest {
protected:
    // The child rectangles are relative to the parent, which sits at (100, 50). Two children share
    // a class but differ in its spelling, "Edit" and "EDIT", which the search tests rely on. So
    // does the creation order, since searches meet the first child before the third.
    ChildWindowTest() {
        parent = frame.open(u"Frame", RECT{100, 50, 400, 350});
        first = child(u"Edit", RECT{4, 40, 280, 290}, edit);
        second = child(u"Button", RECT{10, 10, 60, 30}, button);
        third = child(u"EDIT", RECT{0, 0, 5, 5}, other);
    }

    // Turns the rectangle's right and bottom edges into a width and height. The handler travels
    // through an untyped pointer, so it is cast to WindowClient first, and the receiver must read
    // it back as that same type.
    HWND child(const char16_t* className, const RECT& r, Recorder& handler) {
        return CreateWindowExW(0, className, nullptr, WS_CHILD, r.left, r.top, r.right - r.left, r.bottom - r.top,
                               parent, 0, 0, static_cast<win32::WindowClient*>(&handler));
    }

    // These members are initialised before the constructor body runs, and the body needs them when
    // it opens the windows.
    ColourWindow frame{RGB(40, 80, 120)};
    Recorder edit{7}, button{8}, other{9};
    HWND parent = 0, first = 0, second = 0, third = 0;
};

TEST_F(ChildWindowTest, FindWindowExAFindsChildrenByClassAndOnlyWithinTheirParent) {
    EXPECT_EQ(FindWindowExA(parent, 0, "Edit", nullptr), first);
    EXPECT_EQ(FindWindowExA(parent, 0, "edit", nullptr), first) << "class names compare without regard to case";
    // The search resumes behind the given child, so passing each result back in walks through all
    // the matches until 0 ends the walk.
    EXPECT_EQ(FindWindowExA(parent, first, "Edit", nullptr), third);
    EXPECT_EQ(FindWindowExA(parent, third, "Edit", nullptr), 0u);
    EXPECT_EQ(FindWindowExA(parent, 0, "Button", nullptr), second);
    // A null class name matches any class, so the first child is returned.
    EXPECT_EQ(FindWindowExA(parent, 0, nullptr, nullptr), first);
    EXPECT_EQ(FindWindowExA(parent, 0, "Static", nullptr), 0u);
    // childAfter must be one of the parent's children.
    EXPECT_EQ(FindWindowExA(parent, parent, "Edit", nullptr), 0u);

    // Without a parent the search is among top-level windows, as FindWindowA's.
    EXPECT_EQ(FindWindowExA(0, 0, "Edit", nullptr), 0u);
    // Titles are also compared without regard to case.
    EXPECT_EQ(FindWindowExA(0, 0, nullptr, "frame"), parent);
    EXPECT_EQ(FindWindowExA(GetDesktopWindow(), 0, nullptr, "Frame"), parent);
    EXPECT_EQ(FindWindowA("Edit", nullptr), 0u);

    // A parent that does not exist.
    SetLastError(0);
    // The last error was cleared just before, so the code checked next can only come from this
    // call.
    EXPECT_EQ(FindWindowExA(0x7FFF0001u, 0, "Edit", nullptr), 0u);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
}

TEST_F(ChildWindowTest, SendMessageHandsTheMessageToItsWindowAndReturnsTheAnswer) {
    EXPECT_EQ(SendMessageA(first, EM_GETFIRSTVISIBLELINE, 0, 0), 7);
    EXPECT_EQ(SendMessageW(second, WM_VSCROLL, SB_PAGEDOWN, -5), 8);
    // Comparing whole lists also proves that neither child received the other's message.
    EXPECT_EQ(edit.sent, (std::vector<Recorder::Sent>{{EM_GETFIRSTVISIBLELINE, 0, 0}}));
    EXPECT_EQ(button.sent, (std::vector<Recorder::Sent>{{WM_VSCROLL, SB_PAGEDOWN, -5}}));
    EXPECT_TRUE(machine.input().empty()) << "nothing waits for a pump";

    // A top-level window's handler without an answer of its own gives 0.
    EXPECT_EQ(SendMessageW(parent, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
    // WM_CLOSE asks the window to close there and then.
    EXPECT_EQ(SendMessageW(first, WM_CLOSE, 0, 0), 0);
    EXPECT_EQ(edit.closes, 1);
    EXPECT_EQ(edit.sent.size(), 1u);
}

TEST_F(ChildWindowTest, AChildIsPlacedInItsParentAndNeverPaintsOnTheScreen) {
    RECT r{};
    ASSERT_TRUE(GetWindowRect(first, &r));
    // The parent's origin is added to both corners: 100 + 4 = 104, 50 + 40 = 90, 100 + 280 = 380
    // and 50 + 290 = 340.
    EXPECT_EQ(r.left, 104);
    EXPECT_EQ(r.top, 90);
    EXPECT_EQ(r.right, 380);
    EXPECT_EQ(r.bottom, 340);

    const std::vector<HWND> order = topLevelWindows();
    // The position is again relative to the parent, giving 100 + 8 = 108 and 50 + 44 = 94, while
    // 100 and 50 are a width and a height.
    EXPECT_TRUE(SetWindowPos(first, 0, 8, 44, 100, 50, SWP_NOZORDER | SWP_NOACTIVATE));
    ASSERT_TRUE(GetWindowRect(first, &r));
    EXPECT_EQ(r.left, 108);
    EXPECT_EQ(r.top, 94);
    EXPECT_EQ(r.right, 208);
    EXPECT_EQ(r.bottom, 144);
    // Moving the parent takes the child along.
    EXPECT_TRUE(SetWindowPos(parent, HWND_TOP, 200, 100, 0, 0, SWP_NOSIZE));
    ASSERT_TRUE(GetWindowRect(first, &r));
    EXPECT_EQ(r.left, 208);
    EXPECT_EQ(r.top, 144);

    ASSERT_TRUE(InvalidateRect(parent, nullptr, FALSE));
    // The count is read after the invalidation, so the difference below is exactly the one paint
    // made by UpdateWindow.
    const int paints = frame.paints;
    EXPECT_TRUE(UpdateWindow(first)) << "a child's parent paints it";
    EXPECT_EQ(frame.paints, paints + 1);
    win32::pumpMessages(machine);
    EXPECT_EQ(topLevelWindows(), order) << "children have no place among top-level windows";
    EXPECT_EQ(edit.paints, 0);
    // The point lies inside the child, which now covers 208 to 308 across and 144 to 194 down.
    EXPECT_EQ(win32::screenOf(machine).pixel(250, 180), RGB(40, 80, 120)) << "the parent draws the child's place";
    EXPECT_EQ(GetWindowLongW(first, GWL_STYLE) & WS_CHILD, WS_CHILD) << "a child, not a top-level window";
    EXPECT_TRUE(IsWindow(first));
}

TEST_F(ChildWindowTest, ChildrenGoWithTheirParent) {
    ASSERT_TRUE(DestroyWindow(second));
    EXPECT_FALSE(IsWindow(second));
    EXPECT_EQ(FindWindowExA(parent, 0, "Button", nullptr), 0u);
    EXPECT_TRUE(IsWindow(parent));

    ASSERT_TRUE(DestroyWindow(parent));
    EXPECT_FALSE(IsWindow(first));
    EXPECT_FALSE(IsWindow(third));
    SetLastError(0);
    // A dead handle gives 0 and sets the last error. The recorder would have answered 7, and its
    // empty list confirms that it was not called.
    EXPECT_EQ(SendMessageA(first, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
    EXPECT_TRUE(edit.sent.empty());
    // The desktop is itself a window object, so the count ends at one.
    EXPECT_EQ(machine.objects().count(win32::ObjectKind::Window), 1u) << "only the desktop window is left";
}

}  // namespace
}  // namespace win32test
