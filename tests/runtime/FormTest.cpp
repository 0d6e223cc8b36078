// Forms: Load before the window exists, clicks through the machine's mouse,
// and Unload, also from inside an event handler.
#include <functional>
#include <string>

#include "platform/runtime/CommandButton.h"
#include "platform/runtime/Form.h"
#include "platform/win32/Screen.h"
#include "platform/win32/pixels/Surface.h"
#include "platform/win32/types/GdiTypes.h"
#include "platform/win32/user/MessagePump.h"
#include "platform/win32/user32.h"
#include "tests/runtime/RuntimeTest.h"

namespace runtimetest {
namespace {

using runtime::CommandButton;
using runtime::FormLayout;

// Drives forms as a user would: the tests place the cursor, queue mouse or close messages, and
// then pump the machine so that handlers run. Nothing queued reaches a form before pumpMessages is
// called, which lets a test check the state before and after. TestForm counts its Load and Unload
// events and offers hooks to act inside them. Results are read from window handles, screen pixels
// and the fixture's recorded message boxes.
constexpr COLORREF kBack = RGB(224, 224, 224);

class TestForm : public runtime::Form {
public:
    // The client area starts at screen point (100, 120) and is 339 by 311 pixels, so its last
    // pixel is at (438, 430).
    TestForm() : Form(FormLayout{u"Folivex", 100, 120, 339, 311, kBack, {}}) {}
    void Form_Load() override {
        ++loads;
        windowAtLoad = hWnd();
        foundAtLoad = FindWindowA(nullptr, "Folivex");
        // The hook runs after the records are taken, so they are kept even when it raises an
        // error.
        if (onLoad) onLoad();
    }
    void Form_Unload(int&) override {
        ++unloads;
        if (onUnload) onUnload();
    }
    int loads = 0;
    int unloads = 0;
    // Both handles start at 1 so that the 0 expected later can only come from Form_Load having
    // run.
    HWND windowAtLoad = 1;
    HWND foundAtLoad = 1;
    std::function<void()> onLoad;
    std::function<void()> onUnload;
};

class FormTest : public RuntimeTest {
protected:
    // Presses and releases the left button at a point of the form's client area.
    void clickAt(const runtime::Form& form, int x, int y) {
        // Control positions are relative to the client area, while the cursor is set in screen
        // coordinates. The button events carry no position of their own and act where the cursor
        // is, so it has to be moved first.
        const POINT o = form.clientOrigin();
        SetCursorPos(o.x + x, o.y + y);
        mouse_event(MOUSEEVENTF_LEFTDOWN, 0, 0, 0, 0);
        mouse_event(MOUSEEVENTF_LEFTUP, 0, 0, 0, 0);
    }
    void clickCentre(const runtime::Form& form, const runtime::Control& c) {
        clickAt(form, c.left() + c.width() / 2, c.top() + c.height() / 2);
    }
};

TEST_F(FormTest, ShowRaisesLoadBeforeTheWindowExists) {
    TestForm form;
    form.Show();
    EXPECT_EQ(form.loads, 1);
    EXPECT_EQ(form.windowAtLoad, 0u);
    EXPECT_EQ(form.foundAtLoad, 0u);
    ASSERT_TRUE(form.loaded());
    EXPECT_TRUE(IsWindow(form.hWnd()));
    EXPECT_EQ(FindWindowA(nullptr, "Folivex"), form.hWnd());
    EXPECT_EQ(GetForegroundWindow(), form.hWnd());
    // The client area is where the layout puts it, in the form's back colour.
    EXPECT_EQ(win32::screenOf(machine).pixel(100 + 5, 120 + 5), kBack);
    // Offset (338, 310) is the last pixel of the client area, so this checks its full size.
    EXPECT_EQ(win32::screenOf(machine).pixel(100 + 338, 120 + 310), kBack);
    form.Show();
    EXPECT_EQ(form.loads, 1) << "a shown form is not loaded twice";
}

TEST_F(FormTest, AClickOnTheButtonRunsItsHandler) {
    TestForm form;
    CommandButton& start = form.add<CommandButton>(224, 256, 105, 41, u"Старт", RGB(192, 192, 192));
    int clicks = 0;
    start.onClick = [&] { ++clicks; };
    form.Show();

    clickCentre(form, start);
    EXPECT_EQ(clicks, 0) << "clicked before anyone pumped";
    win32::pumpMessages(machine);
    EXPECT_EQ(clicks, 1);

    // Its corners belong to it; the form around it does not.
    clickAt(form, 224, 256);
    // The button spans columns 224 to 328 and rows 256 to 296, so this is its last pixel. Column
    // 223 and row 297 below are the first ones outside.
    clickAt(form, 224 + 104, 256 + 40);
    win32::pumpMessages(machine);
    EXPECT_EQ(clicks, 3);
    clickAt(form, 223, 256);
    clickAt(form, 224, 256 + 41);
    clickAt(form, 10, 10);
    win32::pumpMessages(machine);
    EXPECT_EQ(clicks, 3);

    // Pressed on the button but released elsewhere is no click.
    const POINT o = form.clientOrigin();
    // Offset (250, 270) is inside the button and (20, 20) is outside it.
    SetCursorPos(o.x + 250, o.y + 270);
    mouse_event(MOUSEEVENTF_LEFTDOWN, 0, 0, 0, 0);
    SetCursorPos(o.x + 20, o.y + 20);
    mouse_event(MOUSEEVENTF_LEFTUP, 0, 0, 0, 0);
    win32::pumpMessages(machine);
    EXPECT_EQ(clicks, 3);
}

TEST_F(FormTest, UnloadRaisesUnloadAndDestroysTheWindow) {
    TestForm form;
    form.Show();
    // The handle is kept because the form's own state changes on unload, and IsWindow needs the
    // old value.
    const HWND h = form.hWnd();
    form.Unload();
    EXPECT_EQ(form.unloads, 1);
    EXPECT_FALSE(IsWindow(h));
    EXPECT_FALSE(form.loaded());
    EXPECT_TRUE(form.unloaded());
    EXPECT_EQ(FindWindowA(nullptr, "Folivex"), 0u);
    // The same point had the form's back colour while shown, so the desktop must have been
    // repainted there.
    EXPECT_EQ(win32::screenOf(machine).pixel(105, 125), win32::kDesktopColour);
    form.Unload();
    EXPECT_EQ(form.unloads, 1) << "unloaded once";
}

TEST_F(FormTest, ClosingTheWindowUnloadsTheForm) {
    TestForm form;
    form.Show();
    const HWND h = form.hWnd();
    PostMessageW(h, WM_CLOSE, 0, 0);
    // Posting only queues the message, so the form is still loaded until the pump runs.
    EXPECT_EQ(form.unloads, 0);
    win32::pumpMessages(machine);
    EXPECT_EQ(form.unloads, 1);
    EXPECT_FALSE(IsWindow(h));
}

TEST_F(FormTest, UnloadInsideAHandlerDestroysTheWindowWhenTheHandlerReturns) {
    TestForm form;
    CommandButton& start = form.add<CommandButton>(224, 256, 105, 41, u"Старт", RGB(192, 192, 192));
    form.Show();
    const HWND h = form.hWnd();
    bool aliveAfterUnload = false;
    int unloadsInside = -1;
    // Unload raises its event at once but leaves the window alive until the click handler returns,
    // since the button that is still running its handler belongs to that window.
    start.onClick = [&] {
        form.Unload();
        unloadsInside = form.unloads;
        aliveAfterUnload = IsWindow(h) != FALSE;
    };
    clickCentre(form, start);
    win32::pumpMessages(machine);
    EXPECT_EQ(unloadsInside, 1) << "Unload runs at once";
    EXPECT_TRUE(aliveAfterUnload) << "the window outlives the handler that closed it";
    EXPECT_FALSE(IsWindow(h));
    EXPECT_TRUE(form.unloaded());
}

TEST_F(FormTest, ACloseDuringAHandlerYieldShowsUnloadAndEndsAfterTheHandler) {
    TestForm form;
    CommandButton& start = form.add<CommandButton>(224, 256, 105, 41, u"Старт", RGB(192, 192, 192));
    form.Show();
    const HWND h = form.hWnd();
    bool aliveAfterYield = false;
    start.onClick = [&] {
        // A long handler that yields, as a capture run does, while the window is closed.
        PostMessageW(h, WM_CLOSE, 0, 0);
        // This pump runs inside the outer one, so the close arrives while the click handler is
        // still active. The window may go only after the handler has returned.
        win32::pumpMessages(machine);
        aliveAfterYield = IsWindow(h) != FALSE;
    };
    clickCentre(form, start);
    win32::pumpMessages(machine);
    EXPECT_EQ(form.unloads, 1);
    EXPECT_TRUE(aliveAfterYield);
    EXPECT_FALSE(IsWindow(h));
}

TEST_F(FormTest, AnErrorInAClickHandlerGetsTheDefaultHandling) {
    TestForm form;
    CommandButton& start = form.add<CommandButton>(224, 256, 105, 41, u"Старт", RGB(192, 192, 192));
    start.onClick = [] { runtime::raiseError(6); };
    form.Show();
    clickCentre(form, start);
    int exitCode = -1;
    try {
        // The error does not stay in the click handler: it is shown in a box, and ProgramEnd then
        // leaves through the pump to its caller.
        win32::pumpMessages(machine);
    } catch (const runtime::ProgramEnd& end) {
        exitCode = end.exitCode;
    }
    EXPECT_EQ(exitCode, 1);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text.rfind(u"Run-time error '6':", 0), 0u);
}

TEST_F(FormTest, AnErrorInLoadGetsTheDefaultHandling) {
    TestForm form;
    form.onLoad = [] { runtime::raiseError(76); };
    // Load runs inside Show and not from a queued message, so the end of the program comes out of
    // Show itself, without pumping.
    EXPECT_THROW(form.Show(), runtime::ProgramEnd);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find(u"Path not found"), std::u16string::npos);
}

}  // namespace
}  // namespace runtimetest
