// bare_encode DOCUMENT [RUNS]: the bare TurboJPEG encode of the pages a run
// of folivex makes of DOCUMENT (default font and page size), for a
// whole-process measurement to be set against (bench/whole-run.py). The
// pages' pixels are taken from a run in this process; they are then encoded
// RUNS times (default 3) one after the other on one thread, and the least
// wall and CPU time per page are printed, one figure a line:
//
//   pages 1501
//   bare_us_per_page 301.2
//   bare_cpu_us_per_page 300.8
#include <stdlib.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "BarePages.h"
#include "app/Form1.h"
#include "host/HeadlessRun.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::cerr << "usage: bare_encode DOCUMENT [RUNS]\n";
        return 2;
    }
    const int runs = argc == 3 ? std::atoi(argv[2]) : 3;
    if (runs < 1) {
        std::cerr << "bare_encode: RUNS must be 1 or more\n";
        return 2;
    }
    std::string scratch = (fs::temp_directory_path() / "folivex-bare-XXXXXX").string();
    if (mkdtemp(scratch.data()) == nullptr) {
        std::cerr << "bare_encode: cannot make a folder for the run's pages\n";
        return 1;
    }
    host::SessionConfig config;
    config.document = fs::absolute(argv[1]);
    config.outDir = scratch;
    config.systemFolder = FOLIVEX_SYSTEM_DIR;

    std::vector<bench_support::BgrPage> pages;
    std::ostringstream quiet;
    host::HeadlessOptions options;
    options.messages = &quiet;
    options.errors = &quiet;
    std::int32_t seen = 0;
    options.onYield = [&](win32::Machine&, app::Form1& form) {
        if (form.lastPageIndex() == 0 || form.lastPageIndex() == seen) return;
        seen = form.lastPageIndex();
        pages.push_back(bench_support::pixelsOf(form));
    };
    const int status = host::runHeadless(config, options);
    std::error_code ec;
    fs::remove_all(scratch, ec);
    if (status != 0 || pages.empty()) {
        std::cerr << "bare_encode: the run of " << argv[1] << " ended with status " << status << " after "
                  << pages.size() << " pages\n"
                  << quiet.str();
        return 1;
    }

    double wall = std::numeric_limits<double>::infinity(), cpu = wall;
    for (int i = 0; i < runs; ++i) {
        const bench_support::BareCost cost = bench_support::bareEncode(pages);
        wall = std::min(wall, cost.seconds);
        cpu = std::min(cpu, cost.cpuSeconds);
    }
    const auto perPage = [&](double seconds) { return seconds * 1e6 / static_cast<double>(pages.size()); };
    std::cout << "pages " << pages.size() << "\n"
              << "bare_us_per_page " << perPage(wall) << "\n"
              << "bare_cpu_us_per_page " << perPage(cpu) << "\n";
    return 0;
}
