// The window icon: the 32 × 32 image of an icon file.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/runtime/IconFile.h"
#include "platform/win32/types/GdiTypes.h"
#include "tests/runtime/GuardedBytes.h"
#include "tests/runtime/RuntimeTest.h"

namespace runtimetest {
namespace {

// Feeds the icon decoder the program's own icon file, each shorter prefix of it, and small arrays
// that are no icon. Input goes through GuardedBytes, so a refusal counts only if the decoder did
// not run past the end to reach it. A file that cannot be opened comes back from here as an empty
// vector, which the tests check first.
std::vector<std::uint8_t> iconBytes() {
    std::ifstream in(std::filesystem::path(FOLIVEX_ASSETS_DIR) / "folivex.ico", std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(IconFile, TheProgramsIconIs32By32) {
    const std::vector<std::uint8_t> bytes = iconBytes();
    ASSERT_FALSE(bytes.empty()) << "assets/folivex.ico not found";
    const GuardedBytes guarded(bytes);
    const auto img = runtime::decodeIcon(guarded.span(), RGB(0, 0, 128));
    ASSERT_TRUE(img.has_value());
    EXPECT_EQ(img->width, 32);
    EXPECT_EQ(img->height, 32);
    // A row takes 32 * 3 = 96 bytes, already a multiple of four, so 32 rows make 3072 bytes
    // without padding.
    EXPECT_EQ(img->bgr.size(), 96u * 32u);
}

TEST(IconFile, RefusesEveryTruncationWithoutReadingPastIt) {
    const std::vector<std::uint8_t> bytes = iconBytes();
    // Without this check a missing file would let the loop run zero times and the test pass.
    ASSERT_FALSE(bytes.empty());
    // The lengths run from 0 to one byte short of the whole file. Each gets its own mapping, so
    // the closed page starts exactly at the cut.
    for (std::size_t n = 0; n < bytes.size(); ++n) {
        SCOPED_TRACE(n);
        const GuardedBytes guarded(std::span<const std::uint8_t>(bytes.data(), n));
        EXPECT_FALSE(runtime::decodeIcon(guarded.span(), RGB(0, 0, 0)).has_value());
    }
}

TEST(IconFile, RefusesWhatIsNoIcon) {
    const std::vector<std::uint8_t> cases[] = {
        {},
        {'B', 'M', 0, 0, 0, 0},
        std::vector<std::uint8_t>(64, 0),
        {0, 0, 1, 0, 0xFF, 0xFF, 32, 32, 0, 0, 1, 0, 32, 0, 0xFF, 0xFF, 0, 0, 0xFF, 0xFF, 0, 0},
    };
    for (const auto& bytes : cases) {
        const GuardedBytes guarded(bytes);
        EXPECT_FALSE(runtime::decodeIcon(guarded.span(), RGB(0, 0, 0)).has_value());
    }
}

}  // namespace
}  // namespace runtimetest
