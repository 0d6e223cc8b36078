// The input queue's filter: events it refuses are dropped before dispatch.
#include <gtest/gtest.h>

#include "platform/win32/Machine.h"
#include "platform/win32/user/Desktop.h"
#include "platform/win32/user/InputQueue.h"
#include "platform/win32/user/MessagePump.h"
#include "platform/win32/user32.h"

namespace {

class Keys : public win32::WindowClient {
public:
    void paint(HDC, int, int) override {}
    void onKey(BYTE vk, bool down) override {
        if (down) seen.push_back(vk);
    }
    std::vector<BYTE> seen;
};

TEST(InputFilter, DropsWhatItRefusesAndPassesTheRest) {
    win32::MachineScope scope;
    win32::Machine& m = scope.machine();
    Keys keys;
    const HWND w = m.desktop().create(u"Keys", RECT{0, 0, 100, 100}, &keys);
    m.desktop().show(w, true);
    m.desktop().activate(w);
    m.input().filter = [](const win32::InputEvent& e) { return e.vk != VK_NEXT; };
    keybd_event(VK_NEXT, 0, 0, 0);
    keybd_event(VK_RETURN, 0, 0, 0);
    EXPECT_EQ(win32::pumpMessages(m), 1);
    EXPECT_EQ(keys.seen, std::vector<BYTE>{VK_RETURN});
    EXPECT_TRUE(m.input().empty());

    m.input().filter = nullptr;
    keybd_event(VK_NEXT, 0, 0, 0);
    EXPECT_EQ(win32::pumpMessages(m), 1);
    EXPECT_EQ(keys.seen, (std::vector<BYTE>{VK_RETURN, VK_NEXT}));
}

}  // namespace
