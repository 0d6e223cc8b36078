// What planning a long book's volumes costs before its first page: the time
// to count its pages and the peak resident set while counting, for books of
// 40 and 400 MB. The count maps one volume at a time, so the peak stays flat
// in the book's size.
//
//   build/bench/plan_bench
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/Scratch.h"
#include "host/Volumes.h"

namespace {

namespace fs = std::filesystem;

using bench::scratch;

// Lines of 40 numbered words, written a piece at a time so that making the
// book does not raise the peak being measured.
fs::path book(std::uintmax_t bytes) {
    const fs::path p = scratch() / ("book-" + std::to_string(bytes) + ".txt");
    if (fs::exists(p)) return p;
    std::ofstream out(p, std::ios::binary);
    std::string piece;
    char word[16];
    std::uintmax_t written = 0;
    for (int i = 1; written < bytes; ++i) {
        std::snprintf(word, sizeof word, "w%07d", i % 10'000'000);
        piece += word;
        piece += (i % 40 == 0) ? '\n' : ' ';
        if (piece.size() >= (1 << 20)) {
            out << piece;
            written += piece.size();
            piece.clear();
        }
    }
    return p;
}

// The peak resident set in KiB since it was last reset, from /proc.
long peakKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    return -1;
}

// Sets the peak back to what is resident now.
void resetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

void PlanVolumes(benchmark::State& state) {
    const fs::path doc = book(static_cast<std::uintmax_t>(state.range(0)) * 1000 * 1000);
    host::SessionConfig config;
    config.document = doc;
    config.systemFolder = FOLIVEX_SYSTEM_DIR;
    long before = 0, peak = 0;
    std::size_t volumes = 0;
    for (auto _ : state) {
        resetPeak();
        before = peakKiB();
        const auto plan = host::planBook(config, true);
        peak = peakKiB();
        if (!plan) {
            state.SkipWithError(plan.error().c_str());
            return;
        }
        volumes = plan->starts.size();
    }
    state.counters["doc_MB"] = static_cast<double>(fs::file_size(doc)) / 1e6;
    state.counters["volumes"] = static_cast<double>(volumes);
    state.counters["peak_rss_MiB"] = static_cast<double>(peak) / 1024.0;
    state.counters["rss_rise_MiB"] = static_cast<double>(peak - before) / 1024.0;
}
BENCHMARK(PlanVolumes)->Arg(40)->Arg(400)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

FOLIVEX_BENCH_MAIN()
