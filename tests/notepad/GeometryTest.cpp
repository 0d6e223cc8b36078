// The text area's layout: whole lines at the font's own pitch, as many as the
// stored rows hold, the rows left over above the first line.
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
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Geometry,
    ::testing::Values(
        // 240 rows, the cells of DejaVu Sans at 14, 24 and 32 px, accents one row above the cell.
        GeometryCase{"Cell17Rise1", 240, {17, 1, 0}, {17, 14, 2}},
        GeometryCase{"Cell29Rise1", 240, {29, 1, 0}, {29, 8, 8}},
        GeometryCase{"Cell38Rise1", 240, {38, 1, 0}, {38, 6, 12}},
        // A pitch that divides the rows still leaves a free row above the ink: one line fewer.
        GeometryCase{"PitchDividesTheRows", 240, {10, 1, 0}, {10, 23, 10}},
        GeometryCase{"NoRiseOneFreeRow", 241, {10, 0, 0}, {10, 24, 1}},
        // Ink below the cell keeps its rows at the bottom.
        GeometryCase{"InkBelowTheCell", 240, {20, 0, 3}, {20, 11, 17}},
        // Upright and wide pages.
        GeometryCase{"Upright320", 320, {17, 1, 0}, {17, 18, 14}},
        GeometryCase{"Rows600", 600, {38, 1, 0}, {38, 15, 30}},
        // A page lower than one line still shows one.
        GeometryCase{"LowerThanALine", 64, {80, 2, 0}, {80, 1, 0}}),
    [](const ::testing::TestParamInfo<GeometryCase>& param) { return std::string(param.param.name); });

}  // namespace
