// Byte-grid views over memory they do not own: every index is checked and
// one out of bounds raises error 9 without touching memory.
#include <climits>
#include <cstdint>
#include <vector>

#include "platform/runtime/ByteGrid.h"
#include "tests/runtime/RuntimeTest.h"

namespace runtimetest {
namespace {

using runtime::ByteGrid;

TEST(ByteGrid, IndexesColumnThenRow) {
    std::vector<std::uint8_t> memory(4 * 3, 0);
    ByteGrid grid;
    grid.attach(memory.data(), 4, 3);
    EXPECT_EQ(grid.columns(), 4);
    EXPECT_EQ(grid.rows(), 3);
    grid(1, 2) = 0xAB;
    grid(3, 0) = 0xCD;
    EXPECT_EQ(memory[2 * 4 + 1], 0xAB);
    EXPECT_EQ(memory[3], 0xCD);
    memory[4 + 2] = 0x11;
    EXPECT_EQ(grid(2, 1), 0x11) << "a view, not a copy";
}

TEST(ByteGrid, OutOfBoundsRaisesError9AndTouchesNothing) {
    // The grid covers the middle of the buffer; the bytes around it are guards.
    std::vector<std::uint8_t> memory(64, 0x5A);
    ByteGrid grid;
    grid.attach(memory.data() + 16, 8, 4);
    struct Index {
        std::int32_t column, row;
    };
    const Index outside[] = {{-1, 0},      {0, -1},      {8, 0},       {0, 4},       {8, 3},  {7, 4}, {-1, -1},
                             {INT_MIN, 0}, {0, INT_MIN}, {INT_MAX, 0}, {0, INT_MAX}, {-8, 1}, {8, -1}};
    for (const Index& i : outside) {
        SCOPED_TRACE(::testing::Message() << i.column << "," << i.row);
        EXPECT_EQ(errorOf([&] { grid(i.column, i.row) = 0; }), 9);
        EXPECT_EQ(errorOf([&] { static_cast<void>(grid(i.column, i.row)); }), 9);
    }
    for (std::size_t k = 0; k < memory.size(); ++k) EXPECT_EQ(memory[k], 0x5A) << "byte " << k;
    // The last byte inside is fine.
    grid(7, 3) = 1;
    EXPECT_EQ(memory[16 + 31], 1);
}

TEST(ByteGrid, ADetachedGridHasNoElements) {
    std::vector<std::uint8_t> memory(16, 7);
    ByteGrid grid;
    EXPECT_EQ(errorOf([&] { static_cast<void>(grid(0, 0)); }), 9);
    grid.attach(memory.data(), 4, 4);
    EXPECT_TRUE(grid.attached());
    grid.detach();
    EXPECT_FALSE(grid.attached());
    EXPECT_EQ(errorOf([&] { static_cast<void>(grid(0, 0)); }), 9);
    // Detaching leaves the memory as it was.
    EXPECT_EQ(memory, std::vector<std::uint8_t>(16, 7));
    grid.attach(nullptr, 4, 4);
    EXPECT_EQ(errorOf([&] { static_cast<void>(grid(0, 0)); }), 9);
}

}  // namespace
}  // namespace runtimetest
