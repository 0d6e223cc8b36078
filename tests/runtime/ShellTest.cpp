// Starting programs by command line, and yielding to the event loop.
#include <memory>
#include <string>
#include <vector>

#include "platform/runtime/Shell.h"
#include "platform/win32/kernel/ProgramTable.h"
#include "platform/win32/user/Frame.h"
#include "platform/win32/user/InputQueue.h"
#include "platform/win32/user/WindowClient.h"
#include "platform/win32/user32.h"
#include "tests/runtime/RuntimeTest.h"

namespace runtimetest {
namespace {

// A window that records the keys and closes it is sent.
class RecordingWindow : public win32::WindowClient {
public:
    void paint(HDC dc, int width, int height) override { win32::fillSolid(dc, RECT{0, 0, width, height}, 0); }
    void onKey(BYTE vk, bool down) override { keys.emplace_back(vk, down); }
    void onClose() override { ++closes; }
    std::vector<std::pair<BYTE, bool>> keys;
    int closes = 0;
};

class ShellTest : public RuntimeTest {};

// The test adds no program to the table, so both command lines fail to resolve: an unknown name,
// and an empty line with no name at all. A failed start must also leave no entry among the running
// programs.
TEST_F(ShellTest, AnUnknownProgramRaisesError53) {
    EXPECT_EQ(errorOf([] { runtime::Shell(u"notepad  C:\\Text", 1); }), 53);
    EXPECT_EQ(errorOf([] { runtime::Shell(u"", 1); }), 53);
    EXPECT_TRUE(machine.programs().running().empty());
}

TEST_F(ShellTest, AKnownProgramStartsWithoutWaiting) {
    std::vector<std::u16string> started;
    // The factory captures `started` by reference and runs during Shell, so the argument text can
    // be checked as soon as Shell returns.
    machine.programs().add(u"notepad", [&](win32::Machine&, std::u16string_view arguments, int show) {
        started.emplace_back(arguments);
        EXPECT_EQ(show, 1);
        return std::make_unique<win32::Program>();
    });
    EXPECT_EQ(errorOf([] { runtime::Shell(u"notepad  C:\\Text", 1); }), 0);
    ASSERT_EQ(started.size(), 1u);
    // A search, not an equality, because the two blanks before the path may or may not be part of
    // the arguments.
    EXPECT_NE(started[0].find(u"C:\\Text"), std::u16string::npos);
    EXPECT_EQ(machine.programs().running().size(), 1u);
}

TEST_F(ShellTest, DoEventsHandlesTheWaitingMessages) {
    RecordingWindow w;
    // The creation parameter travels as an untyped pointer, so it must be cast to the base class
    // first; the address of the derived object need not be the same.
    const HWND h =
        CreateWindowExW(0, nullptr, u"w", WS_VISIBLE, 0, 0, 50, 50, 0, 0, 0, static_cast<win32::WindowClient*>(&w));
    keybd_event(VK_NEXT, 0, 0, 0);
    keybd_event(VK_NEXT, 0, KEYEVENTF_KEYUP, 0);
    PostMessageW(h, WM_CLOSE, 0, 0);
    // Injected keys and posted messages wait in queues. Nothing may reach the window before
    // DoEvents runs.
    EXPECT_TRUE(w.keys.empty());
    runtime::DoEvents();
    EXPECT_EQ(w.keys, (std::vector<std::pair<BYTE, bool>>{{VK_NEXT, true}, {VK_NEXT, false}}));
    EXPECT_EQ(w.closes, 1);
    EXPECT_TRUE(machine.input().empty());
}

}  // namespace
}  // namespace runtimetest
