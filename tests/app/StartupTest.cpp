// Start-up: the library check and the output folders.
#include "RunFixture.h"

namespace app_tests {
namespace {

const char* kLibraryWarning = "[Folivex] Нужна ijl11.dll в папке 'C:\\Windows\\system32' для сохранения в JPG !!!";

struct LibraryCase {
    const char* name;  // file placed in the system folder, or "" for none
    bool warned;
};

class LibraryCheck : public RunFixture, public ::testing::WithParamInterface<LibraryCase> {};

// Each case puts the real library into a fresh system folder under the name to be tried. The
// content is therefore right in every copied case and the name alone decides: "IJL11.DLL" still
// brings the warning, so the check minds the case of letters.
TEST_P(LibraryCheck, WarnsUnlessTheLibraryIsThereUnderItsExactName) {
    const auto doc = dir.write("short.txt", "short\n");
    auto c = config(doc);
    testing_support::TempDir system;
    if (*GetParam().name != '\0') {
        fs::copy_file(fs::path(FOLIVEX_SYSTEM_DIR) / "ijl11.dll", system / GetParam().name);
    }
    c.systemFolder = system.path();
    const RunResult r = run(c);
    // The next check reads the first message, which needs a list that is not empty.
    ASSERT_FALSE(r.messages.empty());
    EXPECT_EQ(r.messages.front() == kLibraryWarning, GetParam().warned);
    // The check above looks at the first message alone; the count also rules out a warning that
    // comes later or comes twice.
    EXPECT_EQ(std::count(r.messages.begin(), r.messages.end(), kLibraryWarning), GetParam().warned ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Names, LibraryCheck,
                         ::testing::Values(LibraryCase{"ijl11.dll", false}, LibraryCase{"IJL11.DLL", true},
                                           LibraryCase{"", true}, LibraryCase{"ijl11.dll.bak", true}));

TEST_F(RunFixture, ExistingFoldersAreLeftAsTheyAre) {
    const auto doc = dir.write("short.txt", "short\n");
    auto c = config(doc);
    // One file lies in the folder that takes the pages and one a level higher, so both folders
    // exist before the run and a clearing of either would show.
    const auto keep = dir.write("out/DCIM/100MEDIA/keep.txt", "mine");
    const auto other = dir.write("out/DCIM/other.txt", "mine too");
    const RunResult r = run(c);
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(fs::exists(keep));
    EXPECT_TRUE(fs::exists(other));
    EXPECT_EQ(r.messages.front(), kDoneMessage);
}

TEST_F(RunFixture, StartUpMakesBothFolders) {
    const auto doc = dir.write("short.txt", "short\n");
    const RunResult r = run(config(doc));
    EXPECT_TRUE(fs::is_directory(dir / "out" / "DCIM" / "100MEDIA"));
    EXPECT_EQ(r.pages.size(), 1u);
}

}  // namespace
}  // namespace app_tests
