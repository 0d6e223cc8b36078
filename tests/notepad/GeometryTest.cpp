// Every font size Notepad offers keeps whole lines in the 240 stored rows.
#include <gtest/gtest.h>

#include "platform/notepad/NotepadSettings.h"
#include "platform/notepad/TextFont.h"
#include "platform/win32/Machine.h"
#include "platform/win32/gdi32.h"

namespace {

class Sizes : public ::testing::TestWithParam<int> {};

TEST_P(Sizes, LinesFillTheStoredRowsWholeAndTheInkStaysInsideEachLine) {
    win32::MachineScope scope;
    const HDC dc = CreateCompatibleDC(0);
    const HFONT font = notepad::makeTextFont("DejaVu Sans", GetParam());
    ASSERT_NE(font, 0u);
    SelectObject(dc, font);
    TEXTMETRICW tm{};
    ASSERT_TRUE(GetTextMetricsW(dc, &tm));
    const notepad::PageGeometry g = notepad::geometryFor(tm.tmHeight);
    EXPECT_EQ(240 % g.pitch, 0);
    EXPECT_EQ(g.linesPerPage * g.pitch, 240);
    // Lines fully shown in the 244-row text area are exactly those stored.
    EXPECT_EQ(244 / g.pitch, g.linesPerPage);
    // A free row above and below the ink of every line.
    EXPECT_GE(g.topPadding, 1);
    EXPECT_LE(g.topPadding + tm.tmHeight, g.pitch - 1);
    DeleteDC(dc);
}

INSTANTIATE_TEST_SUITE_P(EightTo32Pixels, Sizes, ::testing::Range(8, 33));

}  // namespace
