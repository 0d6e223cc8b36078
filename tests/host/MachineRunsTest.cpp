// A machine is the whole context of a run: runs one after the other in one
// process, or side by side on two threads, give the pages and messages each
// gives in a process of its own.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "Child.h"
#include "app/PageImage.h"
#include "app/RunFixture.h"
#include "platform/win32/kernel/Clock.h"
#include "support/Recode.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using app_tests::fileBytes;

// A run's pages and messages, and the screen it left.
struct ScreenRun : app_tests::RunResult {
    fs::path screen;
};

class MachineRuns : public app_tests::RunFixture {
protected:
    // A run of `document` into DIR/name on a fresh machine of this process.
    ScreenRun runInto(const std::string& name, const fs::path& document, bool hostClock = false) const {
        host::SessionConfig c = config(document);
        c.outDir = dir / name;
        fs::create_directories(c.outDir);
        host::HeadlessOptions options;
        std::ostringstream errors;
        options.errors = &errors;
        options.screenPng = dir / (name + "-screen.png");
        // The child's clock is the host's: so is the run it is compared with.
        if (hostClock) options.clockStart = win32::Clock::hostNow();
        ScreenRun r;
        static_cast<app_tests::RunResult&>(r) = run(c, options);
        r.screen = options.screenPng;
        EXPECT_EQ(errors.str(), "") << name;
        return r;
    }

    static void expectSameRun(const ScreenRun& got, const ScreenRun& want, const std::string& what) {
        SCOPED_TRACE(what);
        EXPECT_EQ(got.status, want.status);
        EXPECT_EQ(got.messages, want.messages);
        ASSERT_TRUE(fs::exists(want.screen));
        EXPECT_EQ(fileBytes(got.screen), fileBytes(want.screen)) << "the screen at the end";
        ASSERT_EQ(got.pages.size(), want.pages.size());
        for (std::size_t i = 0; i < want.pages.size(); ++i)
            ASSERT_EQ(fileBytes(got.pages[i]), fileBytes(want.pages[i])) << "page " << i + 1;
    }

    // The lines a message box each: what the headless program prints.
    static std::vector<std::string> lines(const std::string& text) {
        std::vector<std::string> out;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) out.push_back(line);
        return out;
    }
};

TEST_F(MachineRuns, TwoRunsInOneProcessGiveThePagesOfARunInAProcessOfItsOwn) {
    const fs::path childOut = dir / "child";
    ScreenRun alone;
    alone.screen = dir / "child-screen.png";
    host_test::Child child({FOLIVEX_SAMPLE, "--out", childOut.string(), "--screen", alone.screen.string()},
                           dir / "stdout", dir / "stderr");
    ASSERT_EQ(child.wait(300s), std::optional<int>(0)) << host_test::slurp(dir / "stderr");
    alone.status = 0;
    alone.messages = lines(host_test::slurp(dir / "stdout"));
    for (int n = 10000; fs::exists(childOut / "DCIM" / "100MEDIA" / ("B" + std::to_string(n) + ".jpg")); ++n)
        alone.pages.push_back(childOut / "DCIM" / "100MEDIA" / ("B" + std::to_string(n) + ".jpg"));
    ASSERT_GE(alone.pages.size(), 10u);
    ASSERT_EQ(alone.messages.size(), 2u);

    expectSameRun(runInto("first", FOLIVEX_SAMPLE, true), alone, "the process's first machine");
    expectSameRun(runInto("second", FOLIVEX_SAMPLE, true), alone, "its second machine");
}

TEST_F(MachineRuns, TwoMachinesOnTwoThreadsRunAsEachRunsAlone) {
    // Two documents with different pages: the sample and its second half,
    // each opening with letters the font may lack, so that both threads look
    // for fallback fonts too.
    const std::string sample = testing_support::russianSample(FOLIVEX_SAMPLE);
    const std::string scripts = "\xCE\x95\xCE\xBB\xCE\xBB\xCE\xAC\xCE\xB4\xCE\xB1 "
                                "\xE1\x83\xA5\xE1\x83\x90\xE1\x83\xA0\xE1\x83\x97\xE1\x83\xA3\xE1\x83\x9A\xE1\x83\x98 "
                                "\xE6\xBC\xA2\xE5\xAD\x97\n";
    const fs::path whole = dir.write("whole.txt", scripts + sample);
    const fs::path half = dir.write("half.txt", scripts + sample.substr(sample.find('\n', sample.size() / 2) + 1));
    const ScreenRun wholeAlone = runInto("whole-alone", whole);
    const ScreenRun halfAlone = runInto("half-alone", half);
    ASSERT_EQ(wholeAlone.status, 0);
    ASSERT_GE(halfAlone.pages.size(), 4u);
    ASSERT_NE(fileBytes(wholeAlone.pages[0]), fileBytes(halfAlone.pages[0]));

    ScreenRun wholeBeside, halfBeside;
    std::thread first([&] { wholeBeside = runInto("whole-beside", whole); });
    std::thread second([&] { halfBeside = runInto("half-beside", half); });
    first.join();
    second.join();
    expectSameRun(wholeBeside, wholeAlone, "the sample beside its half");
    expectSameRun(halfBeside, halfAlone, "the half beside the sample");
}

}  // namespace
