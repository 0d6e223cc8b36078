// The modal message box drawn on the emulated desktop: its layout, its answers, and that it keeps input to itself.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win32/Hooks.h"
#include "platform/win32/Machine.h"
#include "platform/win32/Screen.h"
#include "platform/win32/kernel/CodePage.h"
#include "platform/win32/pixels/Surface.h"
#include "platform/win32/types/GdiTypes.h"
#include "platform/win32/user/Frame.h"
#include "platform/win32/user/InputQueue.h"
#include "platform/win32/user/MessageBoxDialog.h"
#include "platform/win32/user/MessageBoxLayout.h"
#include "platform/win32/user/MessagePump.h"
#include "platform/win32/user/WindowClient.h"
#include "platform/win32/user32.h"

namespace {

using win32::MessageBoxLayout;

// Runs the modal message box without a user: the machine's wait-for-input hook plays scripted
// steps, one each time the box waits. Steps send mouse and key events or posted messages, and read
// windows and screen pixels while the box is up. Places to click come from the same layout
// function, called with the same arguments as the box. A recording window beneath shows whether
// input leaked past it and whether its area is repainted afterwards.
constexpr char16_t kCaption[] = u"Folivex";
constexpr char16_t kText[] = u"Ok,картинки сделаны,ищи в папке DCIM\\100MEDIA";

// A plain window under the box that counts what reaches it.
class Recorder : public win32::WindowClient {
public:
    // Plain blue over the whole client area, so a pixel of this colour on the screen shows that
    // the box no longer covers it.
    void paint(HDC dc, int width, int height) override {
        win32::fillSolid(dc, RECT{0, 0, width, height}, RGB(0, 0, 255));
    }
    // Counts button events, not clicks: one click adds 2, for its press and its release.
    void onMouse(win32::MouseButton, int, int) override { ++mouse; }
    void onKey(BYTE, bool) override { ++keys; }
    int mouse = 0;
    int keys = 0;
};

// The cursor is placed first because the button events carry no position of their own.
void click(int x, int y) {
    SetCursorPos(x, y);
    mouse_event(MOUSEEVENTF_LEFTDOWN, 0, 0, 0, 0);
    mouse_event(MOUSEEVENTF_LEFTUP, 0, 0, 0, 0);
}

void key(BYTE vk, bool down) { keybd_event(vk, 0, down ? 0 : KEYEVENTF_KEYUP, 0); }

// The top-level window with this title on the current machine, or 0.
HWND findWindow(std::u16string_view title) {
    // FindWindowA takes ANSI text, so the title goes through the current machine's code page; a
    // MachineScope must therefore be alive in this thread.
    return FindWindowA(nullptr, win32::Machine::current()->codePage().toAnsi(title).c_str());
}

// The layout's inner rectangles are measured from the window's top left corner, so the window's
// position is added. A button from 100 to 180 in a window at 400 has its centre at 400 + 140 =
// 540.
POINT centreOnScreen(const MessageBoxLayout& l, const RECT& r) {
    return POINT{l.window.left + (r.left + r.right) / 2, l.window.top + (r.top + r.bottom) / 2};
}

// Holds one machine with a recording window filling the 1280 x 1024 screen, and the runner that
// plays steps into a box.
class Dialog : public ::testing::Test {
protected:
    void SetUp() override {
        // Shown and active.
        under = CreateWindowExW(0, u"Under", u"Under", WS_VISIBLE, 0, 0, 1280, 1024, 0, 0, 0,
                                static_cast<win32::WindowClient*>(&recorder));
        // Pumped once, so that the window's opening messages are dealt with before a test begins.
        win32::pumpMessages(machine());
    }

    win32::Machine& machine() { return scope.machine(); }
    COLORREF at(int x, int y) { return win32::screenOf(machine()).pixel(x, y); }
    bool boxIsUp() { return findWindow(kCaption) != 0; }

    // Runs a box whose waits play `steps` one by one. A box still up after
    // them is closed from the top, and given up on if that does not help, so
    // that a fault cannot hang the test.
    int run(std::vector<std::function<void()>> steps, UINT style = 0, std::u16string_view text = kText) {
        // Kept in a member because the steps, which run while the box is up, need its coordinates
        // to aim at.
        layout = win32::layoutMessageBox(kCaption, text, style);
        std::size_t next = 0;
        int overrun = 0;
        // The hook keeps its own copy of the steps but shares the counters, so a box opened by a
        // step draws on the same list.
        machine().hooks().waitForInput = [&, steps] {
            ++waits;
            if (next < steps.size()) {
                // The index moves on before the step runs. A step that opens another box therefore
                // hands that box's first wait to the following step, not to itself again.
                steps[next++]();
                return;
            }
            // Reported only on the first extra wait, so one stuck box gives one failure message.
            if (++overrun == 1) ADD_FAILURE() << "a box is still up after every step";
            // Twenty extra waits each post a close; the next one throws, which is the way out of a
            // box that ignores them.
            if (overrun > 20) throw std::runtime_error("the box does not close");
            // The foreground window is the innermost box, so nested boxes are closed from the top
            // down.
            PostMessageW(GetForegroundWindow(), WM_CLOSE, 0, 0);
        };
        try {
            return win32::runMessageBoxDialog(machine(), kCaption, text, style);
        } catch (const std::runtime_error& e) {
            ADD_FAILURE() << e.what();
            // Not a button's id, so a test that compares the result with IDOK fails as well.
            return -1;
        }
    }

    win32::MachineScope scope;
    Recorder recorder;
    HWND under = 0;
    MessageBoxLayout layout;
    // Counts waits of nested boxes too, and is not reset between runs in one test.
    int waits = 0;
};

TEST_F(Dialog, IsCentredWithItsTextAboveACentredOkButton) {
    const MessageBoxLayout l = win32::layoutMessageBox(kCaption, kText, 0);
    const int w = l.window.right - l.window.left;
    const int h = l.window.bottom - l.window.top;
    // Checked against the screen size, with the same integer halving that the layout must use.
    EXPECT_EQ(l.window.left, (1280 - w) / 2);
    EXPECT_EQ(l.window.top, (1024 - h) / 2);
    ASSERT_EQ(l.lines.size(), 1u);
    EXPECT_EQ(l.lines[0], kText);
    // The button is measured from the window's edge, so its middle is compared with half the
    // window's width, not with a screen position.
    EXPECT_EQ((l.button.left + l.button.right) / 2, w / 2);
    EXPECT_GE(l.button.top, l.text.bottom);
    EXPECT_LT(l.button.bottom, l.client.bottom);
    EXPECT_GE(l.text.left, l.client.left);
    EXPECT_LE(l.text.right, l.client.right);
    EXPECT_GT(l.text.right - l.text.left, 100);
    // Without an icon style the icon rectangle has no width.
    EXPECT_EQ(l.icon.right - l.icon.left, 0);
}

TEST_F(Dialog, TheExclamationStyleHasAnIconLeftOfTheText) {
    const MessageBoxLayout l = win32::layoutMessageBox(kCaption, kText, MB_ICONEXCLAMATION);
    EXPECT_EQ(l.icon.right - l.icon.left, 32);
    EXPECT_EQ(l.icon.bottom - l.icon.top, 32);
    EXPECT_GE(l.icon.left, l.client.left);
    EXPECT_GT(l.text.left, l.icon.right);
    EXPECT_LE(l.icon.bottom, l.button.top);
}

// Puts the separator between lines only, not before the first or after the last. A blank undoes
// wrapping, and an empty separator undoes a cut inside a word.
std::u16string joined(const std::vector<std::u16string>& lines, std::u16string_view between) {
    std::u16string s;
    for (std::size_t i = 0; i < lines.size(); ++i) s += (i > 0 ? std::u16string(between) : u"") + lines[i];
    return s;
}

TEST_F(Dialog, LongTextWrapsAtBlanksWithinTheLineWidth) {
    std::u16string text;
    // Forty words of six letters with 39 blanks make 279 characters. The changing last letter lets
    // a lost or swapped word show in the comparison.
    for (int i = 0; i < 40; ++i) text += (i > 0 ? u" " : u"") + std::u16string(u"слово") + char16_t(u'a' + i % 26);
    const MessageBoxLayout l = win32::layoutMessageBox(kCaption, text, 0);
    EXPECT_GT(l.lines.size(), 2u);
    EXPECT_LE(l.text.right - l.text.left, win32::kMessageBoxTextWidth);
    // Each wrap uses up exactly one blank, so joining the lines with blanks must give the text
    // back.
    EXPECT_EQ(joined(l.lines, u" "), text);
    EXPECT_EQ(l.text.bottom - l.text.top, static_cast<int>(l.lines.size()) * l.lineHeight);
}

TEST_F(Dialog, LineBreaksInTheTextStartNewLinesAndAWordTooLongIsCut) {
    // Each "\r\n" is one break, so two in a row leave one empty line between the two texts.
    const MessageBoxLayout broken = win32::layoutMessageBox(kCaption, u"Run-time error '6':\r\n\r\nOverflow", 16);
    ASSERT_EQ(broken.lines.size(), 3u);
    EXPECT_EQ(broken.lines[0], u"Run-time error '6':");
    EXPECT_EQ(broken.lines[1], u"");
    EXPECT_EQ(broken.lines[2], u"Overflow");

    const std::u16string word(300, u'W');
    const MessageBoxLayout cut = win32::layoutMessageBox(kCaption, word, 0);
    EXPECT_GT(cut.lines.size(), 1u);
    // Joined with nothing between, the pieces must equal the word: a cut neither drops a letter
    // nor adds a hyphen.
    EXPECT_EQ(joined(cut.lines, u""), word);
    EXPECT_LE(cut.text.right - cut.text.left, win32::kMessageBoxTextWidth);
}

TEST_F(Dialog, ALongCaptionWidensTheBox) {
    const MessageBoxLayout narrow = win32::layoutMessageBox(u"A", u"ok", 0);
    const MessageBoxLayout wide = win32::layoutMessageBox(std::u16string(60, u'M'), u"ok", 0);
    // Both boxes have the same short text, so the extra width can only come from the caption.
    EXPECT_GT(wide.window.right - wide.window.left, narrow.window.right - narrow.window.left + 300);
}

// One way to answer the box, played during its first wait with the layout that run() worked out.
struct Answer {
    const char* name;
    std::function<void(const MessageBoxLayout&)> act;
};

class Answers : public Dialog, public ::testing::WithParamInterface<Answer> {};

TEST_P(Answers, EndTheBoxWithOkAndGiveTheFocusBack) {
    const int result = run({[&] {
        EXPECT_TRUE(boxIsUp());
        EXPECT_EQ(GetForegroundWindow(), findWindow(kCaption));
        GetParam().act(layout);
    }});
    EXPECT_EQ(result, IDOK);
    // A single wait means the one action was enough and run() did not have to close the box
    // itself.
    EXPECT_EQ(waits, 1);
    EXPECT_FALSE(boxIsUp());
    // The box filters input while it is up. A filter left behind would go on keeping input from
    // the other windows.
    EXPECT_FALSE(static_cast<bool>(machine().input().filter));
    EXPECT_EQ(GetForegroundWindow(), under);
    // Neither the answer nor any part of it may reach the window beneath, for example the release
    // that follows the press on OK.
    EXPECT_EQ(recorder.mouse + recorder.keys, 0);
}

INSTANTIATE_TEST_SUITE_P(Ways, Answers,
                         ::testing::Values(Answer{"Return", [](const MessageBoxLayout&) { key(VK_RETURN, true); }},
                                           Answer{"Escape", [](const MessageBoxLayout&) { key(VK_ESCAPE, true); }},
                                           Answer{"Space",
                                                  [](const MessageBoxLayout&) {
                                                      // Space works like a pressed button and answers on
                                                      // release, so both events are needed, while Return
                                                      // and Escape answer on the press.
                                                      key(VK_SPACE, true);
                                                      key(VK_SPACE, false);
                                                  }},
                                           Answer{"ClickOnOk",
                                                  [](const MessageBoxLayout& l) {
                                                      const POINT p = centreOnScreen(l, l.button);
                                                      click(p.x, p.y);
                                                  }},
                                           Answer{"ClickOnTheCloseBox",
                                                  [](const MessageBoxLayout& l) {
                                                      win32::FrameStyle f;
                                                      // The layout has no rectangle for the close box, so
                                                      // it is worked out from the window's width and a
                                                      // default frame style, again measured from the
                                                      // window's corner.
                                                      const POINT p = centreOnScreen(
                                                          l, win32::frameCloseBox(l.window.right - l.window.left, f));
                                                      click(p.x, p.y);
                                                  }},
                                           Answer{"CloseMessage",
                                                  [](const MessageBoxLayout&) {
                                                      PostMessageW(findWindow(kCaption), WM_CLOSE, 0, 0);
                                                  }}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(Dialog, APressOnOkReleasedElsewhereDoesNotAnswer) {
    run({[&] {
             const POINT p = centreOnScreen(layout, layout.button);
             SetCursorPos(p.x, p.y);
             mouse_event(MOUSEEVENTF_LEFTDOWN, 0, 0, 0, 0);
         },
         [&] {
             // Pressed: the button's edge is sunken now.
             const POINT corner{layout.window.left + layout.button.left + 1, layout.window.top + layout.button.top + 1};
             // One pixel inside the button's outer frame lies its edge, which is in the shadow
             // colour while pressed and in the highlight colour while raised.
             EXPECT_EQ(at(corner.x, corner.y), win32::kShadowColour);
             // Just below the top of the client area, above the button, so the release falls
             // outside it.
             SetCursorPos(layout.window.left + layout.text.left, layout.window.top + layout.client.top + 2);
             mouse_event(MOUSEEVENTF_LEFTUP, 0, 0, 0, 0);
         },
         [&] {
             EXPECT_TRUE(boxIsUp());
             const POINT corner{layout.window.left + layout.button.left + 1, layout.window.top + layout.button.top + 1};
             EXPECT_EQ(at(corner.x, corner.y), win32::kHighlightColour);
             // The release did not answer, so the box needs this key to end; that makes the third
             // wait.
             key(VK_RETURN, true);
         }});
    EXPECT_EQ(waits, 3);
}

TEST_F(Dialog, SpacePressedButNotReleasedDoesNotAnswer) {
    run({[&] { key(VK_SPACE, true); },
         [&] {
             // Still up after the press alone; the release that follows ends it within this second
             // wait.
             EXPECT_TRUE(boxIsUp());
             key(VK_SPACE, false);
         }});
    EXPECT_EQ(waits, 2);
}

TEST_F(Dialog, ClicksAndKeysMeantForOtherWindowsGoNowhereWhileItIsUp) {
    run({[&] {
             // The centred box does not reach this corner, so the click would go to the recording
             // window if nothing held it back.
             click(20, 20);  // on the window under the box
             key(VK_NEXT, true);
         },
         [&] {
             EXPECT_TRUE(boxIsUp());
             EXPECT_EQ(GetForegroundWindow(), findWindow(kCaption));
             key(VK_RETURN, true);
         }});
    EXPECT_EQ(recorder.mouse, 0);
    EXPECT_EQ(waits, 2);
    // Once it is gone, the same click arrives.
    click(20, 20);
    // Events are only queued when sent, so the window sees the click once messages are pumped.
    win32::pumpMessages(machine());
    EXPECT_EQ(recorder.mouse, 2);
}

TEST_F(Dialog, ShowsItsCaptionTextButtonAndIconOnTheScreen) {
    for (const UINT style : {0u, static_cast<UINT>(MB_ICONEXCLAMATION)}) {
        SCOPED_TRACE(style);
        run({[&] {
                const int left = layout.window.left;
                const int top = layout.window.top;
                // Active caption, right of its text.
                EXPECT_EQ(at(left + 150, top + 3 + 8), win32::kActiveCaptionColour);
                EXPECT_EQ(at(left + layout.client.left + 2, top + layout.client.top + 2), win32::kFaceColour);
                // Counts pixels in the text area whose red part, the low byte of a COLORREF, is
                // under 96. Dark letters on the light face give many, so the text was really
                // drawn.
                int dark = 0;
                for (int y = layout.text.top; y < layout.text.bottom; ++y)
                    for (int x = layout.text.left; x < layout.text.right; ++x)
                        dark += (at(left + x, top + y) & 0xFF) < 96;
                EXPECT_GT(dark, 50);
                // The raised OK button, its default frame black.
                EXPECT_EQ(at(left + layout.button.left, top + layout.button.top), RGB(0, 0, 0));
                EXPECT_EQ(at(left + layout.button.left + 1, top + layout.button.top + 1), win32::kHighlightColour);
                if (style == MB_ICONEXCLAMATION) {
                    // The icon is 32 pixels wide, so 16 is its middle column. Low down, 6 pixels
                    // to the right, lies the yellow body; half way down the middle lies the black
                    // mark.
                    const int cx = left + layout.icon.left + 16;
                    const int y = top + layout.icon.top + 27;
                    EXPECT_EQ(at(cx + 6, y), RGB(255, 255, 0));
                    EXPECT_EQ(at(cx, top + layout.icon.top + 15), RGB(0, 0, 0));
                }
                key(VK_RETURN, true);
            }},
            style);
    }
    // The area repainted from the window below.
    EXPECT_EQ(at(640, 512), RGB(0, 0, 255));
}

TEST_F(Dialog, WithNobodyToWaitForItIsAnsweredAtOnce) {
    int pumps = 0;
    // Counts only pumps that end with the box on the screen. The box is started directly and not
    // through run(), so no wait hook is set.
    machine().hooks().afterPump.add([&] { pumps += boxIsUp() ? 1 : 0; });
    EXPECT_EQ(win32::runMessageBoxDialog(machine(), kCaption, kText, 0), IDOK);
    EXPECT_EQ(pumps, 1);  // it was up for one pump
    EXPECT_FALSE(boxIsUp());
    EXPECT_FALSE(static_cast<bool>(machine().input().filter));
}

TEST_F(Dialog, ABoxInsideABoxKeepsTheInputAndGivesItBack) {
    bool innerDone = false;
    // The order is: the outer box's wait starts this step, the inner box's wait plays the second,
    // Escape ends the inner box, this step finishes, and the outer box's next wait plays the
    // third.
    run({[&] {
             // The first box's wait opens a second one, as an event handler could;
             // the second box's wait is the next step.
             win32::runMessageBoxDialog(machine(), u"Inner", u"inner text", 0);
             innerDone = findWindow(u"Inner") == 0;
             // The inner box must hand the foreground back to the outer one, which is still
             // waiting for its own answer.
             EXPECT_TRUE(boxIsUp());
             EXPECT_EQ(GetForegroundWindow(), findWindow(kCaption));
         },
         [&] {
             EXPECT_NE(findWindow(u"Inner"), 0u);
             click(20, 20);  // the outer box is outside the inner one's reach too
             key(VK_ESCAPE, true);
         },
         [&] { key(VK_RETURN, true); }});
    EXPECT_TRUE(innerDone);
    EXPECT_EQ(waits, 3);
    EXPECT_EQ(recorder.mouse, 0);
    // Both boxes have ended by now, so no filter of either may remain.
    EXPECT_FALSE(static_cast<bool>(machine().input().filter));
}

}  // namespace
