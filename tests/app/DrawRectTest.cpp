// The outline drawn straight onto the screen.
#include <gtest/gtest.h>

#include "app/Form1.h"
#include "platform/runtime/Error.h"
#include "platform/win32/Machine.h"
#include "platform/win32/ObjectTable.h"
#include "platform/win32/Screen.h"
#include "platform/win32/pixels/Surface.h"

namespace {

constexpr std::uint32_t kRed = 0x0000FF;

struct Outline {
    int x1, y1, x2, y2;
};

// Counts red pixels on the screen and checks each lies on the outline.
int redPixels(win32::Machine& m, const Outline& o, bool& allOnBorder) {
    const auto& screen = win32::screenOf(m);
    int n = 0;
    allOnBorder = true;
    for (int y = 0; y < screen.height(); ++y)
        for (int x = 0; x < screen.width(); ++x) {
            if (screen.pixel(x, y) != kRed) continue;
            ++n;
            const bool onVertical = (x == o.x1 || x == o.x2) && y >= o.y1 && y <= o.y2;
            const bool onHorizontal = (y == o.y1 || y == o.y2) && x >= o.x1 && x <= o.x2;
            if (!onVertical && !onHorizontal) allOnBorder = false;
        }
    return n;
}

struct Case {
    Outline o;
    int expectedRed;
};

class DrawRectCases : public ::testing::TestWithParam<Case> {};

TEST_P(DrawRectCases, DrawsTheBorderAndNothingElse) {
    win32::MachineScope scope;
    app::Form1 form;
    const auto before = scope.machine().objects().count(win32::ObjectKind::DeviceContext);
    const Outline o = GetParam().o;
    form.DrawRect(static_cast<std::int16_t>(o.x1), static_cast<std::int16_t>(o.y1), static_cast<std::int16_t>(o.x2),
                  static_cast<std::int16_t>(o.y2));
    bool onBorder = false;
    EXPECT_EQ(redPixels(scope.machine(), o, onBorder), GetParam().expectedRed);
    EXPECT_TRUE(onBorder);
    // The screen context is given back.
    EXPECT_EQ(scope.machine().objects().count(win32::ObjectKind::DeviceContext), before);
}

INSTANTIATE_TEST_SUITE_P(Rectangles, DrawRectCases,
                         ::testing::Values(
                             // The usual 319 x 244 region: its border has 2*319 + 2*244 - 4 pixels.
                             Case{{15, 60, 333, 303}, 2 * 319 + 2 * 244 - 4},
                             // x1 > x2: only the two vertical edges (which here are columns 20 and 10).
                             Case{{20, 5, 10, 9}, 2 * 5},
                             // Both loops empty: nothing.
                             Case{{20, 9, 10, 5}, 0},
                             // x1 == x2: a single vertical line.
                             Case{{7, 3, 7, 12}, 10},
                             // Half off the screen: only the pixels on it.
                             Case{{-5, -5, 4, 4}, 5 + 5 - 1}));

TEST(DrawRect, ManyCallsLeaveNoContextTaken) {
    win32::MachineScope scope;
    app::Form1 form;
    const auto before = scope.machine().objects().count(win32::ObjectKind::DeviceContext);
    for (int i = 0; i < 200; ++i) form.DrawRect(1, 1, 5, 5);
    EXPECT_EQ(scope.machine().objects().count(win32::ObjectKind::DeviceContext), before);
}

TEST(DrawRect, ACounterStepPastTheLargest16BitValueOverflows) {
    win32::MachineScope scope;
    app::Form1 form;
    try {
        form.DrawRect(32766, 0, 32767, 0);
        FAIL() << "no overflow";
    } catch (const runtime::RuntimeError& e) {
        EXPECT_EQ(e.number(), 6);
    }
}

}  // namespace
