// Notepad lays out and draws its next page while the machine waits for work
// ahead (the codec's compression of a page, waited for through the
// machine's kernel, which runs Notepad's work meanwhile); what a Page Down
// then shows is what it shows drawn on the spot, whatever happened to the
// window and the view in between. In each thread set-up: with the work
// ahead off, nothing is waited for and nothing is drawn ahead.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/ijl/ijl.h"
#include "platform/notepad/NotepadWindow.h"
#include "platform/win32/Screen.h"
#include "platform/win32/kernel/ProgramTable.h"
#include "platform/win32/kernel/WorkAhead.h"
#include "platform/win32/kernel32.h"
#include "platform/win32/pixels/Surface.h"
#include "platform/win32/user/MessagePump.h"
#include "platform/win32/user32.h"
#include "tests/ijl/IjlModule.h"
#include "tests/ijl/TestPictures.h"
#include "tests/notepad/NotepadOnMachine.h"
#include "tests/support/WorkAheadSetUps.h"

namespace {

using testing_support::WorkAheadThreads;

class PageDrawnAhead : public notepadtest::NotepadOnMachine, public testing::WithParamInterface<WorkAheadThreads> {
protected:
    void SetUp() override {
        ASSERT_TRUE(ijltest::ijl().loaded()) << ijltest::ijl().loadError;
        machine.workAhead().setThreads(GetParam());
        // Every wait runs the work left for it, whether it has to wait or not.
        machine.workAhead().setWaitingTasks(win32::WorkAhead::WaitingTasks::Always);
        // Lines of different lengths, wrapped lines among them, and more
        // than a page's worth of text after the last whole page.
        std::string text;
        for (int i = 1; i <= 90; ++i) {
            text += "Строка " + std::to_string(i) + ": ";
            for (int w = 0; w < i % 7; ++w) text += "слово word ";
            text += "\n";
        }
        openBook(text, 360, 300);
        for (const auto& p : machine.programs().running())
            if (auto* n = dynamic_cast<notepad::NotepadProgram*>(p.get())) program = n;
        ASSERT_NE(program, nullptr);
        ASSERT_EQ(compressAPage(), kIjlOk);  // the first sets the quality worked out ahead
        ASSERT_FALSE(program->nextPageDrawn());
    }

    bool drawsAhead() const { return GetParam() != WorkAheadThreads::Off; }

    // What the capture does between Page Downs: a picture saved, then
    // compressed into a file by the codec.
    int compressAPage() {
        ijltest::Dib dib = ijltest::toDib(ijltest::colourPicture(64, 48), 0, true);
        machine.workAhead().pixelsSaved(
            win32::SavedPixels{dib.bytes.data(), dib.width, dib.height, dib.stride(), true, nullptr});
        ijltest::Record record;
        record.describePixels(dib);
        record->JPGWidth = dib.width;
        record->JPGHeight = dib.height;
        record->JPGFile = "C:\\Work\\page.jpg";
        record->jquality = 90;
        return ijltest::ijl().write(record.get(), kIjlWriteFileImage);
    }

    // The window's pixels as they are on the screen.
    std::vector<std::uint32_t> shown() const {
        RECT r{};
        GetWindowRect(window, &r);
        std::vector<std::uint32_t> pixels;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) pixels.push_back(win32::screenOf(machine).pixel(x, y));
        return pixels;
    }

    // What each of `pages` Page Downs shows from the top, with `between`
    // done before each of them.
    std::vector<std::vector<std::uint32_t>> pagesShown(int pages, const std::function<void()>& between) {
        press(VK_HOME);
        std::vector<std::vector<std::uint32_t>> seen{shown()};
        for (int p = 0; p < pages; ++p) {
            between();
            press(VK_NEXT);
            seen.push_back(shown());
        }
        return seen;
    }

    notepad::NotepadProgram* program = nullptr;
};

TEST_P(PageDrawnAhead, EveryPageIsTheOneDrawnOnTheSpotToTheEndOfTheDocument) {
    // More Page Downs than the document has pages: the last ones do not move.
    constexpr int kPresses = 20;
    const auto direct = pagesShown(kPresses, [] {});
    const int turned = program->pagesTurned();
    ASSERT_GT(turned, 3);
    ASSERT_LT(turned, kPresses) << "the document did not end within the presses";
    std::vector<bool> drawn;
    const auto ahead = pagesShown(kPresses, [&] {
        ASSERT_EQ(compressAPage(), kIjlOk);
        drawn.push_back(program->nextPageDrawn());
    });
    // Drawn ahead for every Page Down that moves, and for none after the end.
    ASSERT_EQ(drawn.size(), static_cast<std::size_t>(kPresses));
    for (int p = 0; p < kPresses; ++p)
        EXPECT_EQ(drawn[static_cast<std::size_t>(p)], drawsAhead() && p < turned) << "press " << p;
    ASSERT_EQ(ahead.size(), direct.size());
    for (std::size_t p = 0; p < direct.size(); ++p) EXPECT_TRUE(ahead[p] == direct[p]) << "page " << p;
    EXPECT_EQ(program->pagesTurned(), 2 * turned);
}

TEST_P(PageDrawnAhead, AViewMovedOrAWindowResizedAfterwardsIsNotShownThePageDrawnBefore) {
    struct Case {
        const char* what;
        std::function<void()> afterDrawing;
    };
    const Case cases[] = {
        {"a line down", [&] { press(VK_DOWN); }},
        {"back to the top", [&] { press(VK_HOME); }},
        {"a narrower window", [&] { SetWindowPos(window, HWND_TOPMOST, 10, 10, 300, 300, 0); }},
        {"a shorter window", [&] { SetWindowPos(window, HWND_TOPMOST, 10, 10, 360, 250, 0); }},
    };
    for (const Case& c : cases) {
        SetWindowPos(window, HWND_TOPMOST, 10, 10, 360, 300, 0);
        // Where it goes on the spot: the change, then Page Down.
        const auto direct = pagesShown(2, [&] {
            press(VK_NEXT);
            c.afterDrawing();
            win32::pumpMessages(machine);
        });
        SetWindowPos(window, HWND_TOPMOST, 10, 10, 360, 300, 0);
        const auto ahead = pagesShown(2, [&] {
            press(VK_NEXT);
            ASSERT_EQ(compressAPage(), kIjlOk);
            ASSERT_EQ(program->nextPageDrawn(), drawsAhead()) << c.what;
            c.afterDrawing();
            win32::pumpMessages(machine);
        });
        ASSERT_EQ(ahead.size(), direct.size()) << c.what;
        for (std::size_t p = 0; p < direct.size(); ++p) EXPECT_TRUE(ahead[p] == direct[p]) << c.what << ", page " << p;
    }
}

INSTANTIATE_TEST_SUITE_P(SetUps, PageDrawnAhead, testing_support::workAheadSetUps(), testing_support::setUpParamName);

}  // namespace
