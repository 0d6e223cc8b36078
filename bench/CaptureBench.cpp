// Whole capture runs of the sample and the time to a book's first page
// (page_cost_bench sets a long run beside the bare JPEG encode).
//
//   build/bench/capture_bench                 all of them
//   build/bench/capture_bench --benchmark_filter=FirstPage
//   build/bench/capture_bench --benchmark_filter='HardWrapped.*reflow:1'   one variant per process,
//                                                                        for its own peak memory
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <vector>

#include "bench/Scratch.h"
#include "host/HeadlessRun.h"
#include "platform/runtime/Error.h"

namespace {

namespace fs = std::filesystem;

using bench::scratch;

// A long document made of the sample repeated until it reaches `bytes`.
fs::path bigDocument(std::uintmax_t bytes) {
    const fs::path p = scratch() / ("book-" + std::to_string(bytes) + ".txt");
    if (fs::exists(p) && fs::file_size(p) >= bytes) return p;
    std::ifstream in(FOLIVEX_SAMPLE, std::ios::binary);
    const std::string sample((std::istreambuf_iterator<char>(in)), {});
    std::ofstream out(p, std::ios::binary);
    for (std::uintmax_t written = 0; written < bytes; written += sample.size()) out << sample;
    return p;
}

// The sample as most plain-text books are: each paragraph hard-wrapped at
// 70 characters, repeated until the document reaches `bytes`.
fs::path hardWrappedDocument(std::uintmax_t bytes) {
    const fs::path p = scratch() / ("wrapped-" + std::to_string(bytes) + ".txt");
    if (fs::exists(p) && fs::file_size(p) >= bytes) return p;
    std::ifstream in(FOLIVEX_SAMPLE, std::ios::binary);
    std::string wrapped;
    auto chars = [](const std::string& s) {
        return static_cast<std::size_t>(std::count_if(s.begin(), s.end(), [](char c) { return (c & 0xC0) != 0x80; }));
    };
    for (std::string paragraph; std::getline(in, paragraph);) {
        std::istringstream words(paragraph);
        std::string line;
        for (std::string word; words >> word;) {
            if (!line.empty() && chars(line) + 1 + chars(word) > 70) {
                wrapped += line + "\n";
                line.clear();
            }
            line += (line.empty() ? "" : " ") + word;
        }
        wrapped += line + "\n";
    }
    std::ofstream out(p, std::ios::binary);
    for (std::uintmax_t written = 0; written < bytes; written += wrapped.size()) out << wrapped;
    return p;
}

// Resident memory now, from /proc: the peak of the process holds every
// earlier benchmark too.
double residentMiB() {
    std::ifstream statm("/proc/self/statm");
    long total = 0, resident = 0;
    statm >> total >> resident;
    return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

host::SessionConfig configFor(const fs::path& document, const char* outName) {
    host::SessionConfig c;
    c.document = document;
    c.outDir = scratch() / outName;
    fs::create_directories(c.outDir);
    c.systemFolder = FOLIVEX_SYSTEM_DIR;
    return c;
}

long peakRssKiB() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

std::vector<fs::path> pagesIn(const fs::path& outDir) {
    std::vector<fs::path> pages;
    for (int n = 10000;; ++n) {
        const fs::path p = outDir / "DCIM" / "100MEDIA" / ("B" + std::to_string(n) + ".jpg");
        if (!fs::exists(p)) break;
        pages.push_back(p);
    }
    return pages;
}

void WholeRunOfTheSample(benchmark::State& state) {
    const auto config = configFor(FOLIVEX_SAMPLE, "sample");
    std::size_t pages = 0;
    for (auto _ : state) {
        host::runHeadless(config, {});
        pages = pagesIn(config.outDir).size();
    }
    state.counters["pages"] = static_cast<double>(pages);
    state.counters["pages_per_s"] = benchmark::Counter(
        static_cast<double>(pages) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(WholeRunOfTheSample)->Unit(benchmark::kMillisecond)->UseRealTime();

// From the program's start to its first page file, then stop the run.
void TimeToFirstPage(benchmark::State& state) {
    const auto bytes = static_cast<std::uintmax_t>(state.range(0)) * 1024 * 1024;
    const fs::path doc = bytes == 0 ? fs::path(FOLIVEX_SAMPLE) : bigDocument(bytes);
    const auto config = configFor(doc, "first");
    for (auto _ : state) {
        host::HeadlessOptions options;
        int yields = 0;
        // The second yield is the first pass's Page Down: its page file is written.
        options.onYield = [&](win32::Machine&, app::Form1&) {
            if (++yields == 2) throw runtime::ProgramEnd{0, {}};
        };
        host::runHeadless(config, options);
    }
    state.counters["doc_MiB"] = static_cast<double>(fs::file_size(doc)) / (1024.0 * 1024.0);
    state.counters["peak_rss_MiB"] = static_cast<double>(peakRssKiB()) / 1024.0;
}
BENCHMARK(TimeToFirstPage)->Arg(0)->Arg(200)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same on a hard-wrapped book of 1 and of 200 MiB, as written (0) and
// with --reflow (1): joining its lines must cost nothing that grows with the book.
void TimeToFirstPageHardWrapped(benchmark::State& state) {
    const fs::path doc = hardWrappedDocument(static_cast<std::uintmax_t>(state.range(0)) * 1024 * 1024);
    auto config = configFor(doc, state.range(1) != 0 ? "first-reflow" : "first-wrapped");
    config.notepad.reflow = state.range(1) != 0;
    double resident = 0;
    for (auto _ : state) {
        host::HeadlessOptions options;
        int yields = 0;
        options.onYield = [&](win32::Machine&, app::Form1&) {
            if (++yields == 2) {
                resident = residentMiB();
                throw runtime::ProgramEnd{0, {}};
            }
        };
        host::runHeadless(config, options);
    }
    state.counters["doc_MiB"] = static_cast<double>(fs::file_size(doc)) / (1024.0 * 1024.0);
    state.counters["rss_at_first_page_MiB"] = resident;
    state.counters["peak_rss_MiB"] = static_cast<double>(peakRssKiB()) / 1024.0;
}
BENCHMARK(TimeToFirstPageHardWrapped)
    ->Args({1, 0})
    ->Args({1, 1})
    ->Args({200, 0})
    ->Args({200, 1})
    ->ArgNames({"MiB", "reflow"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

FOLIVEX_BENCH_MAIN()
