// A picture drawn again at another size: corners stay, flat areas stay flat,
// what lies between is blended.
#include <gtest/gtest.h>

#include "platform/runtime/ImageScale.h"

namespace {

// Checks the scaler on images built in memory: one tiny picture whose blended values can be worked
// out by hand, and one of a single colour taken to several sizes. This helper makes a black image
// and at() finds a pixel's three bytes in it through stride(), for sources and results alike.
// Width and height are set before the buffer, because stride() takes no arguments and has only the
// object's fields to go by.
runtime::ImageData image(int width, int height) {
    runtime::ImageData d;
    d.width = width;
    d.height = height;
    d.bgr.assign(d.stride() * static_cast<std::size_t>(height), 0);
    return d;
}

std::uint8_t* at(runtime::ImageData& d, int x, int row) {
    return d.bgr.data() + static_cast<std::size_t>(row) * d.stride() + static_cast<std::size_t>(x) * 3;
}

TEST(ImageScale, CornersKeepTheirColoursAndTheMiddleBlendsThem) {
    // Two pixels, black and white, drawn four wide.
    runtime::ImageData two = image(2, 1);
    std::fill_n(at(two, 1, 0), 3, std::uint8_t{255});
    runtime::ImageData four = runtime::scaleImage(two, 4, 1);
    ASSERT_EQ(four.width, 4);
    ASSERT_EQ(four.height, 1);
    // Mapping pixel centres gives source position (x + 0.5) * 2 / 4 - 0.5: x = 1 lands on 0.25, so
    // 63.75 rounds to 64; x = 2 lands on 0.75, so 191.25 rounds to 191. The ends land on -0.25 and
    // 1.25, outside the two centres, and keep the edge colours.
    EXPECT_EQ(*at(four, 0, 0), 0);
    EXPECT_EQ(*at(four, 1, 0), 64);  // a quarter of the way across
    EXPECT_EQ(*at(four, 2, 0), 191);
    EXPECT_EQ(*at(four, 3, 0), 255);
}

TEST(ImageScale, AFlatPictureStaysFlatAtAnySize) {
    runtime::ImageData flat = image(320, 240);
    for (int row = 0; row < 240; ++row)
        for (int x = 0; x < 320; ++x) {
            std::uint8_t* p = at(flat, x, row);
            p[0] = 10, p[1] = 200, p[2] = 90;
        }
    // The sizes enlarge both ways, trade width for height, shrink both ways, and stretch one way
    // while shrinking the other.
    for (const auto& [w, h] : {std::pair{480, 272}, std::pair{240, 320}, std::pair{64, 64}, std::pair{2048, 17}}) {
        runtime::ImageData scaled = runtime::scaleImage(flat, w, h);
        ASSERT_EQ(scaled.width, w);
        ASSERT_EQ(scaled.height, h);
        // Must hold before the loop below, which reads the buffer through at() with no bounds
        // check.
        ASSERT_EQ(scaled.bgr.size(), scaled.stride() * static_cast<std::size_t>(h));
        // Counting gives one expectation a size instead of one a pixel.
        int off = 0;
        for (int row = 0; row < h; ++row)
            for (int x = 0; x < w; ++x) {
                const std::uint8_t* p = at(scaled, x, row);
                off += (p[0] != 10 || p[1] != 200 || p[2] != 90) ? 1 : 0;
            }
        EXPECT_EQ(off, 0) << w << "x" << h;
    }
}

}  // namespace
