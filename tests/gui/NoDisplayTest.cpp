// folivex --gui where no window can open: status 2, a message, nothing written.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "Process.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using gui_test::EnvChange;

// An X display number with no server behind it.
std::string deadDisplay() {
    // A number counts as free only if both the lock file and the socket are missing. With
    // /tmp/.X150-lock present and nothing for 151, the result is ":151".
    for (int n = 150; n < 400; ++n) {
        const std::string s = std::to_string(n);
        if (!fs::exists("/tmp/.X" + s + "-lock") && !fs::exists("/tmp/.X11-unix/X" + s)) return ":" + s;
    }
    return ":399";
}

// `name` becomes the end of the test's name, so it has to be unique and made of letters, digits or
// underscores. `says` is searched for in stderr, not compared whole.
struct NoDisplay {
    const char* name;
    std::vector<EnvChange> env;
    const char* says;
};

class WithoutADisplay : public ::testing::TestWithParam<NoDisplay> {};

TEST_P(WithoutADisplay, GuiExitsWith2AndSaysWhyWritingNothing) {
    testing_support::TempDir dir;
    const fs::path doc = dir.write("small.txt", "Первая строка.\nSecond line.\n");
    // An inherited SDL_VIDEODRIVER could pick a driver that needs no display, so it is unset. The
    // case's own changes follow and are applied in order, so they win over these.
    std::vector<EnvChange> env = {{"SDL_VIDEODRIVER", std::nullopt}, gui_test::withoutLeakCheck()};
    env.insert(env.end(), GetParam().env.begin(), GetParam().env.end());
    gui_test::Process p({FOLIVEX_EXE, "--gui", doc.string(), "--out", (dir / "out").string()}, env, dir / "stdout",
                        dir / "stderr");
    const auto status = p.waitForExit(std::chrono::seconds(60));
    // After a timeout there is no status: stopping here keeps the next line from reading an empty
    // optional, and the destructor of `p` kills the child.
    ASSERT_TRUE(status);
    // A child ended by a signal gives a negative number, so a crash cannot pass for a refusal.
    EXPECT_EQ(*status, 2);
    const std::string err = gui_test::slurp(dir / "stderr");
    EXPECT_NE(err.find("folivex: --gui needs a display ("), std::string::npos) << err;
    EXPECT_NE(err.find(GetParam().says), std::string::npos) << err;
    EXPECT_EQ(gui_test::slurp(dir / "stdout"), "");
    EXPECT_FALSE(fs::exists(dir / "out"));
}

// Empty variables must give the same message as unset ones.
INSTANTIATE_TEST_SUITE_P(Cases, WithoutADisplay,
                         ::testing::Values(NoDisplay{"NeitherVariableSet",
                                                     {{"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt}},
                                                     "DISPLAY or WAYLAND_DISPLAY is not set)"},
                                           NoDisplay{"EmptyVariables",
                                                     {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}},
                                                     "DISPLAY or WAYLAND_DISPLAY is not set)"},
                                           NoDisplay{"NoServerOnTheDisplay",
                                                     {{"DISPLAY", deadDisplay()}, {"WAYLAND_DISPLAY", std::nullopt}},
                                                     "SDL says: "}),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
