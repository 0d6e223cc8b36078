// Runs the whole program headless on a document in a temporary folder.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "host/HeadlessRun.h"
#include "support/TempDir.h"

namespace app_tests {

namespace fs = std::filesystem;

// 2030-01-27 10:00:00 UTC in FILETIME ticks: close to a month's end, so page dates cross into February.
constexpr std::int64_t kStartTicks = 116'444'736'000'000'000LL + 1'895'738'400LL * 10'000'000LL;

// The status starts at -1, so a result that no run has filled cannot pass for 0, the value the
// tests take as success.
struct RunResult {
    int status = -1;
    std::vector<std::string> messages;
    std::vector<fs::path> pages;  // B10000.jpg upwards, in order
};

class RunFixture : public ::testing::Test {
protected:
    testing_support::TempDir dir;

    host::SessionConfig config(const fs::path& document) const {
        host::SessionConfig c;
        c.document = document;
        c.outDir = dir / "out";
        // Missing parents are made too and an existing folder is no error. Only the output folder
        // itself is made here; DCIM and 100MEDIA are left to the program.
        fs::create_directories(c.outDir);
        c.systemFolder = FOLIVEX_SYSTEM_DIR;
        return c;
    }

    // The options are a copy because they get a pointer to a stream local to this call. A message
    // stream set by the caller is replaced.
    RunResult run(const host::SessionConfig& c, host::HeadlessOptions options = {}) const {
        std::ostringstream messages;
        options.messages = &messages;
        if (!options.clockStart) options.clockStart = kStartTicks;
        RunResult r;
        r.status = host::runHeadless(c, options);
        std::istringstream lines(messages.str());
        for (std::string line; std::getline(lines, line);) r.messages.push_back(line);
        const fs::path media = c.outDir / "DCIM" / "100MEDIA";
        // Counting stops at the first missing number: with B10000, B10001 and B10003 on disk, two
        // pages are returned. Pages already in the same folder before the run would be counted as
        // well.
        for (int n = 10000;; ++n) {
            const fs::path p = media / ("B" + std::to_string(n) + ".jpg");
            if (!fs::exists(p)) break;
            r.pages.push_back(p);
        }
        return r;
    }

    // "Line 0001" ... one short line each, no wrapping.
    static std::string numberedLines(int count) {
        std::string s;
        for (int i = 1; i <= count; ++i) {
            char buf[32];
            std::snprintf(buf, sizeof buf, "Line %04d\n", i);
            s += buf;
        }
        return s;
    }
};

inline const char* kDoneMessage = "[Folivex] Ok,картинки сделаны,ищи в папке DCIM\\100MEDIA";
inline const char* kFeedbackMessage = "[Folivex] Все пожелания и предложения на https://folivex.example/feedback";

}  // namespace app_tests
