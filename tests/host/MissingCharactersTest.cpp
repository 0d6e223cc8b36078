// The closing line about characters no font has.
#include <gtest/gtest.h>

#include "host/MissingCharacters.h"

namespace {

// Feeds characters to MissingCharacters and compares the whole report for none, for one added
// twice, and for more than the line lists.
TEST(MissingCharacters, ReportNamesEachOnceAndListsTheFirstTen) {
    host::MissingCharacters none;
    EXPECT_EQ(none.report(), "");

    host::MissingCharacters one;
    one.add(0x1F600);
    one.add(0x1F600);
    EXPECT_EQ(one.report(), "1 character no font has was shown as boxes: U+1F600");

    host::MissingCharacters many;
    // Twelve characters are added from the highest down, yet the report lists the lowest ten in
    // rising order.
    for (char32_t c = 0xE00B; c >= 0xE000; --c) many.add(c);
    EXPECT_EQ(many.report(),
              "12 characters no font has were shown as boxes: U+E000 U+E001 U+E002 U+E003 U+E004 U+E005 U+E006 "
              "U+E007 U+E008 U+E009 ...");
}

}  // namespace
