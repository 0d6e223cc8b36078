// Shared helpers of the font tests.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/win32/pixels/Surface.h"
#include "platform/win32/text/Font.h"

namespace win32::text::testing {

inline constexpr const char* kDejaVuSansFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
// Both colours read the same in either channel order.
inline constexpr std::uint32_t kWhite = 0xFFFFFF;
inline constexpr std::uint32_t kBlack = 0x000000;

// Opens a font and records a test failure when that does not work. The failure is not fatal and
// the result is then null, so callers assert on the pointer before using it.
inline std::shared_ptr<Font> openOrFail(const FontRequest& request) {
    const Result<std::shared_ptr<Font>> font = openFont(request);
    EXPECT_TRUE(font) << font.error();
    return font ? *font : nullptr;
}

inline pixels::Surface whiteSurface(int width, int height, pixels::Format format = pixels::Format::Bgrx32) {
    pixels::Surface s(width, height, format);
    // The ink helpers count whatever differs from white, so the surface must be white before
    // anything is drawn.
    s.fill(s.bounds(), kWhite);
    return s;
}

// Smallest rectangle holding every pixel that is not white; empty when none.
inline pixels::Rect inkBox(const pixels::Surface& s) {
    // Starts inside out, so the first ink pixel sets all four edges. A single one at (3, 5) gives
    // {3, 5, 4, 6}, because right and bottom are exclusive.
    pixels::Rect box{s.width(), s.height(), 0, 0};
    for (int y = 0; y < s.height(); ++y)
        for (int x = 0; x < s.width(); ++x)
            if (s.pixel(x, y) != kWhite) {
                box.left = std::min(box.left, x);
                box.top = std::min(box.top, y);
                box.right = std::max(box.right, x + 1);
                box.bottom = std::max(box.bottom, y + 1);
            }
    return box;
}

// Counts all pixels that are not white, the pale ones at smoothed edges included.
inline int countInk(const pixels::Surface& s) {
    int n = 0;
    for (int y = 0; y < s.height(); ++y)
        for (int x = 0; x < s.width(); ++x) n += s.pixel(x, y) != kWhite;
    return n;
}

// Compares colours as pixel() reports them, so two surfaces of different formats can be equal;
// different sizes never are.
inline bool sameImage(const pixels::Surface& a, const pixels::Surface& b) {
    if (a.width() != b.width() || a.height() != b.height()) return false;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) return false;
    return true;
}

}  // namespace win32::text::testing
