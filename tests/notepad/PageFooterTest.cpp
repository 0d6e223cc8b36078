// The footer's chapter is shortened with "…" to the room at the left of the
// page number; the page number reads "k / N".
#include <gtest/gtest.h>

#include <string>

#include "platform/notepad/PageFooter.h"
#include "platform/notepad/TextFont.h"
#include "platform/win32/Machine.h"
#include "platform/win32/gdi32.h"
#include "platform/win32/kernel/CodePage.h"

namespace {

// One row of the table. The room is given as a text, not as pixels, so the test measures it in the
// font it draws with and no glyph width is written down here. A negative `extra` takes pixels
// away: in "OnePixelShortOfIt" the room is the width of "Глава 1. Нач…" less one, so one more
// letter has to go and "Глава 1. На…" is left.
struct FitCase {
    const char* name;
    const char* chapter;  // UTF-8
    const char* room;     // the room is this text's width (UTF-8), plus `extra` pixels
    int extra;
    const char* shown;
};

class FittedChapter : public ::testing::TestWithParam<FitCase> {};

TEST_P(FittedChapter, IsWholeOrCutWithAnEllipsis) {
    const FitCase& c = GetParam();
    win32::MachineScope scope;
    const HDC dc = CreateCompatibleDC(0);
    const HFONT font = notepad::makeTextFont("DejaVu Sans", 10);
    const HGDIOBJ old = SelectObject(dc, font);
    const std::u16string room = win32::utf8ToUtf16(c.room);
    SIZE size{};
    GetTextExtentPoint32W(dc, room.c_str(), static_cast<int>(room.size()), &size);
    // Cut in the same device context, with the same font selected, as the room was measured in;
    // widths from another font would not compare.
    const std::u16string shown = notepad::fittedChapter(dc, win32::utf8ToUtf16(c.chapter), size.cx + c.extra);
    EXPECT_EQ(win32::utf16ToUtf8(shown), c.shown);
    // Measured again apart from the expected string, so a row whose expected text is itself too
    // wide fails as well.
    SIZE used{};
    GetTextExtentPoint32W(dc, shown.c_str(), static_cast<int>(shown.size()), &used);
    EXPECT_LE(used.cx, size.cx + c.extra) << "wider than its room";
    // The old font goes back first: a font still selected into a device context must not be
    // deleted.
    SelectObject(dc, old);
    DeleteObject(font);
    DeleteDC(dc);
}

INSTANTIATE_TEST_SUITE_P(
    Chapters, FittedChapter,
    ::testing::Values(FitCase{"FitsExactly", "Глава 1", "Глава 1", 0, "Глава 1"},
                      FitCase{"OnePixelShortOfIt", "Глава 1. Начало пути", "Глава 1. Нач…", -1, "Глава 1. На…"},
                      FitCase{"CutWhereTheEllipsisFits", "Глава 1. Начало пути", "Глава 1. Нач…", 0, "Глава 1. Нач…"},
                      // No space before the ellipsis.
                      FitCase{"CutAtASpace", "Глава 1. Начало", "Глава 1.…", 1, "Глава 1.…"},
                      FitCase{"NoRoomAtAll", "Глава 1", "", 0, ""}, FitCase{"NoChapter", "", "Глава", 0, ""}),
    [](const ::testing::TestParamInfo<FitCase>& param) { return param.param.name; });

TEST(PageNumberText, IsThePageOfTheBookAndTheBooksPages) {
    EXPECT_EQ(notepad::pageNumberText(1, 24), u"1 / 24");
    EXPECT_EQ(notepad::pageNumberText(2308, 2308), u"2308 / 2308");
    // A total of 0 stands for an unknown count, and then the slash is left out too.
    EXPECT_EQ(notepad::pageNumberText(7, 0), u"7") << "the book's pages not known";
}

}  // namespace
