// Host events turned into the machine's input: keys, presses through the letterbox, window requests.
#include <gtest/gtest.h>

#include "host/gui/InputBridge.h"
#include "platform/win32/Machine.h"
#include "platform/win32/types/UserTypes.h"
#include "platform/win32/user/InputQueue.h"

namespace {

using host::gui::InputBridge;
using host::gui::Letterbox;
using host::gui::virtualKeyFor;

struct KeyCase {
    SDL_Scancode scancode;
    int vk;  // -1: not a key the machine knows
};

class Keys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(Keys, MapToTheirVirtualKeyCodes) {
    // The result is empty for a key without a code, so it must be tested before it is
    // dereferenced.
    const auto vk = virtualKeyFor(GetParam().scancode);
    if (GetParam().vk < 0) {
        EXPECT_FALSE(vk);
    } else {
        ASSERT_TRUE(vk);
        EXPECT_EQ(*vk, GetParam().vk);
    }
}

// Return and the keypad's Enter share one code. Letters and digits use the ASCII code of their
// character. The digit 0 has a case of its own because SDL numbers its scancodes from 1 to 9 and
// then 0, so one offset from '0' would not fit all ten.
INSTANTIATE_TEST_SUITE_P(Cases, Keys,
                         ::testing::Values(KeyCase{SDL_SCANCODE_RETURN, 0x0D}, KeyCase{SDL_SCANCODE_KP_ENTER, 0x0D},
                                           KeyCase{SDL_SCANCODE_ESCAPE, 0x1B}, KeyCase{SDL_SCANCODE_SPACE, 0x20},
                                           KeyCase{SDL_SCANCODE_PAGEUP, 0x21}, KeyCase{SDL_SCANCODE_PAGEDOWN, 0x22},
                                           KeyCase{SDL_SCANCODE_END, 0x23}, KeyCase{SDL_SCANCODE_HOME, 0x24},
                                           KeyCase{SDL_SCANCODE_LEFT, 0x25}, KeyCase{SDL_SCANCODE_UP, 0x26},
                                           KeyCase{SDL_SCANCODE_RIGHT, 0x27}, KeyCase{SDL_SCANCODE_DOWN, 0x28},
                                           KeyCase{SDL_SCANCODE_BACKSPACE, 0x08}, KeyCase{SDL_SCANCODE_TAB, 0x09},
                                           KeyCase{SDL_SCANCODE_A, 'A'}, KeyCase{SDL_SCANCODE_M, 'M'},
                                           KeyCase{SDL_SCANCODE_Z, 'Z'}, KeyCase{SDL_SCANCODE_1, '1'},
                                           KeyCase{SDL_SCANCODE_9, '9'}, KeyCase{SDL_SCANCODE_0, '0'},
                                           KeyCase{SDL_SCANCODE_F1, -1}, KeyCase{SDL_SCANCODE_LSHIFT, -1}));

class Bridge : public ::testing::Test {
protected:
    // The order of these members matters: the machine scope is set up first and torn down last,
    // and box is ready before the bridge whose callback reads it.
    win32::MachineScope scope;
    // A 1000 × 704 window: the screen at 880 × 704 between two bars 60 pixels wide.
    Letterbox box{60, 0, 880, 704};
    InputBridge bridge{1280, 1024, [this] { return box; }};

    win32::InputQueue& queue() { return scope.machine().input(); }

    // x and y are host window coordinates, bars included, as SDL reports them; the bridge turns
    // them into screen coordinates.
    InputBridge::Request button(Uint32 type, int x, int y, Uint8 which = SDL_BUTTON_LEFT) {
        SDL_Event e{};
        e.type = type;
        e.button.button = which;
        e.button.x = x;
        e.button.y = y;
        return bridge.feed(e);
    }
    InputBridge::Request key(Uint32 type, SDL_Scancode sc) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.scancode = sc;
        return bridge.feed(e);
    }
};

TEST_F(Bridge, APressAndReleaseReachTheScreenPointUnderThePointer) {
    // The scale is 880 / 1280 = 0.6875, so 440 pixels into the picture is screen column 640. The
    // release expects 642, which fits the middle of the host pixel: 441.5 / 0.6875 = 642.18,
    // whereas its left edge would give 641.45.
    button(SDL_MOUSEBUTTONDOWN, 60 + 440, 352);
    button(SDL_MOUSEBUTTONUP, 60 + 441, 353);
    // Ends the test here if nothing arrived, so that pop is not called on an empty queue.
    ASSERT_FALSE(queue().empty());
    const win32::InputEvent down = queue().pop();
    EXPECT_EQ(down.type, win32::InputEvent::Type::Mouse);
    EXPECT_EQ(down.mouseFlags, MOUSEEVENTF_LEFTDOWN);
    EXPECT_EQ(down.x, 640);
    EXPECT_EQ(down.y, 512);
    ASSERT_FALSE(queue().empty());
    const win32::InputEvent up = queue().pop();
    EXPECT_EQ(up.mouseFlags, MOUSEEVENTF_LEFTUP);
    EXPECT_EQ(up.x, 642);
    EXPECT_EQ(up.y, 514);
    EXPECT_TRUE(queue().empty());
}

TEST_F(Bridge, AClickOnABarReachesNothing) {
    button(SDL_MOUSEBUTTONDOWN, 20, 352);
    // This release lies on the picture, yet it is dropped too, because its press on the bar never
    // reached the machine. A release alone would be an event without a beginning.
    button(SDL_MOUSEBUTTONUP, 500, 352);
    EXPECT_TRUE(queue().empty());
}

TEST_F(Bridge, AReleaseOverABarGoesToTheScreensEdge) {
    button(SDL_MOUSEBUTTONDOWN, 100, 100);
    // The picture ends at column 939, so 990 lies on the right bar. As the press went through, the
    // release has to follow, or the machine would go on seeing the button held; its position is
    // pulled to the last column, 1279.
    button(SDL_MOUSEBUTTONUP, 990, 100);
    queue().pop();
    ASSERT_FALSE(queue().empty());
    const win32::InputEvent up = queue().pop();
    EXPECT_EQ(up.mouseFlags, MOUSEEVENTF_LEFTUP);
    EXPECT_EQ(up.x, 1279);
}

TEST_F(Bridge, OtherButtonsAreIgnored) {
    // The point is well inside the picture, so the button alone decides that nothing is queued.
    button(SDL_MOUSEBUTTONDOWN, 500, 300, SDL_BUTTON_RIGHT);
    button(SDL_MOUSEBUTTONUP, 500, 300, SDL_BUTTON_RIGHT);
    EXPECT_TRUE(queue().empty());
}

TEST_F(Bridge, KeysBecomePressesAndReleasesOfTheirVirtualKey) {
    // Keys need no position, so they pass whatever the letterbox looks like. Both directions carry
    // the same code and differ only in the down flag.
    key(SDL_KEYDOWN, SDL_SCANCODE_PAGEDOWN);
    key(SDL_KEYUP, SDL_SCANCODE_PAGEDOWN);
    key(SDL_KEYDOWN, SDL_SCANCODE_F1);  // unknown: nothing
    ASSERT_FALSE(queue().empty());
    const win32::InputEvent down = queue().pop();
    EXPECT_EQ(down.type, win32::InputEvent::Type::Key);
    EXPECT_EQ(down.vk, VK_NEXT);
    EXPECT_TRUE(down.down);
    ASSERT_FALSE(queue().empty());
    const win32::InputEvent up = queue().pop();
    EXPECT_EQ(up.vk, VK_NEXT);
    EXPECT_FALSE(up.down);
    EXPECT_TRUE(queue().empty());
}

TEST_F(Bridge, WindowEventsAskForACloseOrARedraw) {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    // Requests come back as the return value of feed and put nothing in the machine's queue, which
    // the last check confirms. SDL can report a close as a quit or as a window event, and both
    // must give the same answer.
    EXPECT_EQ(bridge.feed(quit), InputBridge::Request::Close);
    SDL_Event w{};
    w.type = SDL_WINDOWEVENT;
    w.window.event = SDL_WINDOWEVENT_CLOSE;
    EXPECT_EQ(bridge.feed(w), InputBridge::Request::Close);
    w.window.event = SDL_WINDOWEVENT_EXPOSED;
    EXPECT_EQ(bridge.feed(w), InputBridge::Request::Redraw);
    w.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
    EXPECT_EQ(bridge.feed(w), InputBridge::Request::Redraw);
    // A move changes neither the size nor the content of the window, so it asks for nothing.
    w.window.event = SDL_WINDOWEVENT_MOVED;
    EXPECT_EQ(bridge.feed(w), InputBridge::Request::None);
    EXPECT_TRUE(queue().empty());
}

}  // namespace
