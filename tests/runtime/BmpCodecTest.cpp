// The bitmap reader refuses damaged and absurd data without reading past
// the bytes it was given or allocating what the header claims.
#include <climits>
#include <string>
#include <vector>

#include "platform/runtime/BmpCodec.h"
#include "platform/win32/types/GdiTypes.h"
#include "tests/runtime/BmpBytes.h"
#include "tests/runtime/GuardedBytes.h"
#include "tests/runtime/RuntimeTest.h"

namespace runtimetest {
namespace {

using runtime::decodeBmp;

// Feeds decodeBmp with bitmaps built in memory by makeBmp and checks either the decoded pixels or
// that no image comes back. The tests pass their bytes through decodeGuarded, where an empty
// optional means refusal. In pattern, red and blue depend on the column and green on the row, so
// swapped channels, rows or columns show up as wrong bytes. Damaged inputs are made by shortening
// a good file or by overwriting header fields at fixed offsets.
COLORREF pattern(int x, int y) { return RGB(x * 40, y * 50, 200 - x); }

// The guarded bytes live until this function returns, so the span stays valid during the decode.
// Callers read the image afterwards, so the result must not point into the input.
std::optional<runtime::ImageData> decodeGuarded(const std::vector<std::uint8_t>& bytes) {
    const GuardedBytes guarded(bytes);
    return decodeBmp(guarded.span());
}

TEST(BmpCodec, DecodesBottomUpRowsOfThreeBytes) {
    const auto img = decodeGuarded(makeBmp(BmpLayout{5, 3, 24, true, {}, pattern}));
    ASSERT_TRUE(img.has_value());
    EXPECT_EQ(img->width, 5);
    EXPECT_EQ(img->height, 3);
    // Rows are padded to a multiple of four bytes: 5 pixels of 3 bytes make 15, padded to 16, and
    // 3 rows make 48.
    ASSERT_EQ(img->bgr.size(), 48u);
    for (int r = 0; r < 3; ++r)
        for (int x = 0; x < 5; ++x) {
            const COLORREF want = pattern(x, 2 - r);  // memory row 0 is the bottom row
            const std::uint8_t* p = img->bgr.data() + r * 16 + x * 3;
            EXPECT_EQ(p[0], GetBValue(want));
            EXPECT_EQ(p[1], GetGValue(want));
            EXPECT_EQ(p[2], GetRValue(want));
        }
}

TEST(BmpCodec, RefusesEveryTruncation) {
    const std::vector<COLORREF> palette{RGB(1, 2, 3), RGB(4, 5, 6), RGB(7, 8, 9)};
    const std::vector<std::vector<std::uint8_t>> files = {
        makeBmp(BmpLayout{5, 3, 24, false, {}, pattern}),
        makeBmp(BmpLayout{3, 4, 32, true, {}, pattern}),
        makeBmp(BmpLayout{6, 2, 8, false, palette, [](int x, int) { return static_cast<std::uint32_t>(x % 3); }}),
    };
    for (const auto& file : files) {
        // The whole file has to decode first; otherwise the refusals below could come from a bad
        // sample and not from the cut.
        ASSERT_TRUE(decodeGuarded(file).has_value());
        for (std::size_t n = 0; n < file.size(); ++n) {
            SCOPED_TRACE(::testing::Message() << n << " of " << file.size() << " bytes");
            EXPECT_FALSE(decodeGuarded(std::vector<std::uint8_t>(file.begin(), file.begin() + static_cast<long>(n)))
                             .has_value());
        }
    }
}

TEST(BmpCodec, RefusesAbsurdHeaders) {
    const std::vector<std::uint8_t> base = makeBmp(BmpLayout{4, 4, 24, false, {}, pattern});
    struct Case {
        const char* name;
        std::size_t at;
        std::uint32_t value;
        bool wide;  // 32-bit field, else 16-bit
    };
    // Offsets count from the start of the file: 10 holds the pixel offset, 14 the header size, 18
    // the width, 22 the height, 28 the bits a pixel and 30 the compression. Height 0x80000000 is
    // the one negative value whose negation does not fit 32 bits. The base picture needs 4 rows of
    // 12 bytes, so pixels starting at 71 would end at 119, past the 102 bytes of the file.
    const Case cases[] = {
        {"huge width", 18, 0x7FFFFFFF, true},
        {"huge height", 22, 0x7FFFFFFF, true},
        {"huge top-down height", 22, static_cast<std::uint32_t>(-0x7FFFFFFF), true},
        {"smallest height", 22, 0x80000000u, true},
        {"negative width", 18, 0xFFFFFFFFu, true},
        {"zero width", 18, 0, true},
        {"zero height", 22, 0, true},
        {"pixels beyond the end", 10, 0xFFFFFFF0u, true},
        {"pixels starting too late for the last row", 10, 71, true},
        {"header larger than the file", 14, 0xFFFFFFFFu, true},
        {"header too small", 14, 39, true},
        {"no bits a pixel", 28, 0, false},
        {"16 bits a pixel", 28, 16, false},
        {"bit fields", 30, 3, true},
        {"65536 wide", 18, 65536, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> bytes = base;
        if (c.wide) {
            // Header fields are stored low byte first, so 65536 is written as 0, 0, 1, 0.
            for (int i = 0; i < 4; ++i)
                bytes[c.at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(c.value >> (8 * i));
        } else {
            bytes[c.at] = static_cast<std::uint8_t>(c.value);
            bytes[c.at + 1] = static_cast<std::uint8_t>(c.value >> 8);
        }
        EXPECT_FALSE(decodeGuarded(bytes).has_value());
    }
}

TEST(BmpCodec, AnIndexedBitmapMustCarryItsPalette) {
    // Both pixel rows use index 255, the last entry, so decoding needs the full palette of 256
    // colours.
    std::vector<COLORREF> palette(256, RGB(9, 9, 9));
    std::vector<std::uint8_t> bytes =
        makeBmp(BmpLayout{4, 2, 8, false, palette, [](int, int) { return std::uint32_t{255}; }});
    ASSERT_TRUE(decodeGuarded(bytes).has_value());
    // A count of colours beyond what the bits can index is held to 256 ...
    for (int i = 0; i < 4; ++i) bytes[46 + static_cast<std::size_t>(i)] = 0xFF;
    const auto clamped = decodeGuarded(bytes);
    ASSERT_TRUE(clamped.has_value());
    EXPECT_EQ(clamped->bgr[0], 9);
    // ... and a palette that the file does not hold is refused.
    std::vector<std::uint8_t> shortPalette =
        makeBmp(BmpLayout{4, 2, 8, false, {RGB(1, 1, 1)}, [](int, int) { return std::uint32_t{0}; }});
    shortPalette[46] = 200;  // claims 200 colours, holds 1
    // Only 10 bytes remain after the 54 bytes of headers, while 200 palette entries of four bytes
    // would need 800.
    shortPalette.resize(14 + 40 + 10);
    EXPECT_FALSE(decodeGuarded(shortPalette).has_value());
}

TEST(BmpCodec, WritesWhatItReads) {
    runtime::ImageData img;
    img.width = 3;
    img.height = 2;
    img.bgr = {1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 0, 10, 11, 12, 13, 14, 15, 16, 17, 18, 0, 0, 0};
    const std::vector<std::uint8_t> file = runtime::encodeBmp24(img);
    // Three pixels take 9 bytes and 3 of padding, so two rows make 24 bytes after 54 of headers,
    // 78 in all.
    ASSERT_EQ(file.size(), 54u + 24u);
    EXPECT_EQ(get32(file, 2), 78u);
    EXPECT_EQ(get32(file, 22), 2u);
    // A positive height means bottom-up rows, the order the image already has in memory, so the
    // pixel bytes match one for one, padding included.
    EXPECT_EQ(std::vector<std::uint8_t>(file.begin() + 54, file.end()), img.bgr);
    const auto back = decodeGuarded(file);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->bgr, img.bgr);
}

}  // namespace
}  // namespace runtimetest
