// Rows between 32-bit and 24-bit pixels, at every length the wide paths
// split differently: each pixel keeps blue, green and red, a widened pixel
// gets 0 as its unused byte, and no byte past the row's last pixel is
// read into the result or written.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/win32/pixels/RowConvert.h"
#include "tests/pixels/VectorLevels.h"

namespace pixelstest {
namespace {

constexpr std::uint8_t kGuard = 0xA5;
constexpr int kLengths[] = {0, 1, 3, 4, 5, 15, 16, 17, 31, 32, 33, 47, 319, 320};

std::vector<std::uint8_t> counting(std::size_t n) {
    std::vector<std::uint8_t> v(n);
    for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<std::uint8_t>(i * 7 + 1);
    return v;
}

// The checks at every level run every way only if a lowered level holds.
TEST(RowConvert, ALoweredVectorLevelIsTheOneInUse) {
    using win32::pixels::VectorLevel;
    win32::pixels::capVectorLevel(VectorLevel::Baseline);
    EXPECT_EQ(win32::pixels::vectorLevel(), VectorLevel::Baseline);
    win32::pixels::capVectorLevel(VectorLevel::Avx512);
    EXPECT_EQ(win32::pixels::vectorLevel(), win32::pixels::processorVectorLevel());
}

TEST(RowConvert, NarrowingKeepsTheColoursAndStopsAtTheRowsEnd) {
    atEveryVectorLevel([&] {
        for (const int n : kLengths) {
            SCOPED_TRACE(n);
            const std::vector<std::uint8_t> src = counting(static_cast<std::size_t>(n) * 4);
            std::vector<std::uint8_t> dst(static_cast<std::size_t>(n) * 3 + 8, kGuard);
            win32::pixels::rowBgrx32ToBgr24(src.data(), dst.data(), n);
            for (int i = 0; i < n; ++i)
                for (int c = 0; c < 3; ++c) ASSERT_EQ(dst[i * 3 + c], src[i * 4 + c]) << "pixel " << i;
            for (std::size_t i = static_cast<std::size_t>(n) * 3; i < dst.size(); ++i) ASSERT_EQ(dst[i], kGuard);
        }
    });
}

TEST(RowConvert, WideningKeepsTheColoursZeroesTheUnusedByteAndStopsAtTheRowsEnd) {
    atEveryVectorLevel([&] {
        for (const int n : kLengths) {
            SCOPED_TRACE(n);
            const std::vector<std::uint8_t> src = counting(static_cast<std::size_t>(n) * 3);
            std::vector<std::uint8_t> dst(static_cast<std::size_t>(n) * 4 + 8, kGuard);
            win32::pixels::rowBgr24ToBgrx32(src.data(), dst.data(), n);
            for (int i = 0; i < n; ++i) {
                for (int c = 0; c < 3; ++c) ASSERT_EQ(dst[i * 4 + c], src[i * 3 + c]) << "pixel " << i;
                ASSERT_EQ(dst[i * 4 + 3], 0) << "pixel " << i;
            }
            for (std::size_t i = static_cast<std::size_t>(n) * 4; i < dst.size(); ++i) ASSERT_EQ(dst[i], kGuard);
        }
    });
}

}  // namespace
}  // namespace pixelstest
