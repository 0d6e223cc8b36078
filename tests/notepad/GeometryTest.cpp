// The text area's layout: whole lines at the font's own pitch, as many as the
// stored rows hold below the top two (the capture's outline and a row of
// paper), the rows left over above the first line.
#include <gtest/gtest.h>

#include "platform/notepad/NotepadSettings.h"

namespace {

struct GeometryCase {
    const char* name;
    int storedRows;
    notepad::LineMetrics line;
    notepad::PageGeometry expected;
};

class Geometry : public ::testing::TestWithParam<GeometryCase> {};

TEST_P(Geometry, HoldsEveryWholeLineThatFitsWithTheRestAbove) {
    const GeometryCase& c = GetParam();
    const notepad::PageGeometry g = notepad::geometryFor(c.storedRows, c.line);
    EXPECT_EQ(g.pitch, c.expected.pitch);
    EXPECT_EQ(g.linesPerPage, c.expected.linesPerPage);
    EXPECT_EQ(g.topMargin, c.expected.topMargin);
    // The first line's ink leaves the outline's row and the one under it
    // paper, and the last line's ink ends inside the page, when a line fits.
    const int inkRows = c.line.inkBottom - c.line.inkTop + 1;
    if (inkRows + notepad::kPaperRowsAbove <= c.storedRows) {
        EXPECT_GE(g.topMargin + c.line.inkTop, notepad::kPaperRowsAbove);
        EXPECT_LE(g.topMargin + (g.linesPerPage - 1) * g.pitch + c.line.inkBottom, c.storedRows - 1);
        // And a line more would not fit.
        EXPECT_GT(g.linesPerPage * g.pitch + inkRows, c.storedRows - notepad::kPaperRowsAbove);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, Geometry,
                         ::testing::Values(
                             // 240 rows and DejaVu Sans at 14, 24 and 32 px: accents one row above the cell.
                             GeometryCase{"DejaVu14", 240, {17, -1, 15}, {17, 14, 3}},
                             // With the bar "|" one row below the descenders, as drawn: 14 lines
                             // need 2 + 13 x 17 + 18 = 241 rows, so 13 fit.
                             GeometryCase{"DejaVu14WithTheBar", 240, {17, -1, 16}, {17, 13, 19}},
                             GeometryCase{"DejaVu24", 240, {29, -1, 27}, {29, 8, 9}},
                             GeometryCase{"DejaVu32", 240, {38, -1, 36}, {38, 6, 13}},
                             // Ink that leaves the cell's last row free lets the last line's cell reach past the page.
                             GeometryCase{"DejaVu9", 240, {12, 0, 10}, {12, 19, 13}},
                             // Ink filling the cell: a pitch that divides the rows still needs the paper rows above.
                             GeometryCase{"PitchDividesTheRows", 240, {10, 0, 9}, {10, 23, 10}},
                             GeometryCase{"OneRowMoreThanTheLines", 241, {10, 0, 9}, {10, 23, 11}},
                             GeometryCase{"TwoRowsMoreThanTheLines", 242, {10, 0, 9}, {10, 24, 2}},
                             // Ink below the cell ends in the last row.
                             GeometryCase{"InkBelowTheCell", 240, {20, 0, 22}, {20, 11, 17}},
                             // Upright and large pages.
                             GeometryCase{"Upright320", 320, {17, -1, 15}, {17, 18, 15}},
                             GeometryCase{"Rows600", 600, {38, -1, 36}, {38, 15, 31}},
                             // A page lower than one line still shows one.
                             GeometryCase{"LowerThanALine", 64, {80, -2, 79}, {80, 1, 0}}),
                         [](const ::testing::TestParamInfo<GeometryCase>& param) {
                             return std::string(param.param.name);
                         });

}  // namespace
