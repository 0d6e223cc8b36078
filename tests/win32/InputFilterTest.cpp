// The input queue's filter: events it refuses are dropped before dispatch.
#include <gtest/gtest.h>

#include <vector>

#include "platform/win32/Machine.h"
#include "platform/win32/user/InputQueue.h"
#include "platform/win32/user/MessagePump.h"
#include "platform/win32/user/WindowClient.h"
#include "platform/win32/user32.h"

namespace {

// Records the keys that reach a window, so the test can see which synthesised events got past the
// queue's filter. Keys are queued with keybd_event, and the filter's verdict shows once
// pumpMessages has run.
class Keys : public win32::WindowClient {
public:
    void paint(HDC, int, int) override {}
    void onKey(BYTE vk, bool down) override {
        // Releases are ignored, so one press adds one entry.
        if (down) seen.push_back(vk);
    }
    std::vector<BYTE> seen;
};

TEST(InputFilter, DropsWhatItRefusesAndPassesTheRest) {
    win32::MachineScope scope;
    win32::Machine& m = scope.machine();
    Keys keys;
    // Shown and given the focus.
    ASSERT_NE(CreateWindowExW(0, u"Keys", u"Keys", WS_VISIBLE, 0, 0, 100, 100, 0, 0, 0,
                              static_cast<win32::WindowClient*>(&keys)),
              0u);
    m.input().filter = [](const win32::InputEvent& e) { return e.vk != VK_NEXT; };
    keybd_event(VK_NEXT, 0, 0, 0);
    keybd_event(VK_RETURN, 0, 0, 0);
    // Two events were queued, but the refused one is not counted.
    EXPECT_EQ(win32::pumpMessages(m), 1);
    EXPECT_EQ(keys.seen, std::vector<BYTE>{VK_RETURN});
    EXPECT_TRUE(m.input().empty());

    // With no filter set, everything passes. The list is not cleared, so the new key follows the
    // old one.
    m.input().filter = nullptr;
    keybd_event(VK_NEXT, 0, 0, 0);
    EXPECT_EQ(win32::pumpMessages(m), 1);
    EXPECT_EQ(keys.seen, (std::vector<BYTE>{VK_RETURN, VK_NEXT}));
}

}  // namespace
