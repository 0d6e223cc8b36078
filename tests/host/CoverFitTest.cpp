// A cover's picture takes as much of the page as it can, its proportions kept.
#include <gtest/gtest.h>

#include "host/CoverPage.h"

namespace {

TEST(CoverFit, FillsOneSideOfThePageAndKeepsTheProportions) {
    struct Case {
        int width, height, pageWidth, pageHeight;
        int fittedWidth, fittedHeight;
    };
    // The tighter side fills the page and the other follows: 300x200 becomes 320 wide and 200 *
    // 320 / 300 = 213.3 high, expected as 213. For 5000x2 the height would be 0.128, yet 1 is
    // expected, so no side vanishes. 2x2 shows that small pictures are enlarged.
    for (const Case& c :
         {Case{240, 360, 320, 240, 160, 240}, Case{300, 200, 320, 240, 320, 213}, Case{320, 240, 320, 240, 320, 240},
          Case{1600, 1200, 320, 240, 320, 240}, Case{2, 2, 320, 240, 240, 240}, Case{600, 2400, 320, 240, 60, 240},
          Case{1000, 10, 320, 240, 320, 3}, Case{5000, 2, 320, 240, 320, 1}, Case{1200, 1600, 640, 480, 360, 480}}) {
        const host::FittedSize fitted = host::fitCover(c.width, c.height, c.pageWidth, c.pageHeight);
        EXPECT_EQ(fitted.width, c.fittedWidth) << c.width << "x" << c.height;
        EXPECT_EQ(fitted.height, c.fittedHeight) << c.width << "x" << c.height;
    }
}

}  // namespace
