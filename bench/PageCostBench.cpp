// What a page costs beside its JPEG encode, measured in one process: a whole
// run of a 2000-page book into a fresh folder, the same run again into the
// folder of those pages, and the bare libjpeg-turbo encode of the very pixels
// the run encoded (TurboJPEG, BGR, quality 90, 4:2:0, into memory).
//
//   build-rel/bench/page_cost_bench
//   build-rel/bench/page_cost_bench --benchmark_repetitions=5
//
// Each iteration runs all three; the counters are the medians of the
// iterations: wall and CPU microseconds per page (the CPU time of every
// thread of the process), the two runs' ratios to the bare encode, and
// system calls per page (from the run's first page to its end) where the
// kernel's syscall tracepoint can be opened; the label says which. Without
// tracefs there is no count here: bench/whole-run.py counts a whole
// process's calls with strace.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "BarePages.h"
#include "SystemCalls.h"
#include "app/Form1.h"
#include "bench/Scratch.h"
#include "host/HeadlessRun.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// 2030-01-27 10:00:00 UTC in FILETIME ticks, the tests' start date.
constexpr std::int64_t kStartTicks = 116'444'736'000'000'000LL + 1'895'738'400LL * 10'000'000LL;

using bench::scratch;

// The tests' 2000-page book: numbered lines, each wrapped once at 14 px.
fs::path book() {
    const fs::path p = scratch() / "book.txt";
    if (fs::exists(p)) return p;
    std::string text;
    for (int i = 1; i <= 30000; ++i) {
        text += "Строка " + std::to_string(i) + ": the quick brown fox, съешь же ещё этих мягких булок " +
                std::to_string(i * 7919 % 10007) + "\n";
    }
    std::ofstream(p, std::ios::binary) << text;
    return p;
}

host::SessionConfig configFor(const fs::path& outDir) {
    host::SessionConfig c;
    c.document = book();
    c.outDir = outDir;
    fs::create_directories(c.outDir);
    c.systemFolder = FOLIVEX_SYSTEM_DIR;
    c.notepad.pixelSize = 14;
    return c;
}

struct RunCost {
    double seconds = 0;
    double cpu = 0;  // CPU seconds of every thread of the process, the run's own and its workers
    int pages = 0;
    std::optional<std::uint64_t> systemCalls;  // from the first yield with a page made to the end
};

// One whole run; `onPage` sees the form after each page is made.
template <class OnPage>
RunCost timedRun(const host::SessionConfig& config, const bench_support::SystemCalls& calls, OnPage onPage) {
    RunCost cost;
    std::ostringstream quiet;
    host::HeadlessOptions options;
    options.messages = &quiet;
    options.errors = &quiet;
    options.clockStart = kStartTicks;
    std::int32_t seen = 0;
    std::optional<std::uint64_t> callsAtFirstPage;
    options.onYield = [&](win32::Machine&, app::Form1& form) {
        if (form.lastPageIndex() == 0 || form.lastPageIndex() == seen) return;
        if (seen == 0) callsAtFirstPage = calls.count();
        seen = form.lastPageIndex();
        ++cost.pages;
        onPage(form);
    };
    options.atEnd = [&](win32::Machine&, app::Form1&) {
        const std::optional<std::uint64_t> atEnd = calls.count();
        if (atEnd && callsAtFirstPage) cost.systemCalls = *atEnd - *callsAtFirstPage;
    };
    // The workers a run starts have ended when it returns: their time is in
    // the process's.
    const double cpuBefore = bench_support::cpuSeconds(RUSAGE_SELF);
    const auto start = Clock::now();
    const int status = host::runHeadless(config, options);
    cost.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    cost.cpu = bench_support::cpuSeconds(RUSAGE_SELF) - cpuBefore;
    if (status != 0) cost.pages = 0;
    return cost;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

void WholeRunAgainstBareEncode(benchmark::State& state) {
    const bench_support::SystemCalls calls;
    // The pixels of every page, taken once from a run of their own.
    std::vector<bench_support::BgrPage> pages;
    timedRun(configFor(scratch() / "capture"), calls,
             [&](const app::Form1& form) { pages.push_back(bench_support::pixelsOf(form)); });
    if (pages.empty()) {
        state.SkipWithError("the run made no pages");
        return;
    }

    std::vector<double> fresh, earlier, freshCpu, earlierCpu, bare, bareCpu, freshCalls, earlierCalls;
    std::size_t jpegBytes = 0;
    int pageCount = 0;
    const fs::path out = scratch() / "out";
    for (auto _ : state) {
        fs::remove_all(out);
        const auto config = configFor(out);
        const RunCost first = timedRun(config, calls, [](const app::Form1&) {});
        const RunCost second = timedRun(config, calls, [](const app::Form1&) {});
        if (first.pages == 0 || second.pages != first.pages) {
            state.SkipWithError("a run failed or made another number of pages");
            return;
        }
        pageCount = first.pages;
        fresh.push_back(first.seconds * 1e6 / first.pages);
        earlier.push_back(second.seconds * 1e6 / second.pages);
        freshCpu.push_back(first.cpu * 1e6 / first.pages);
        earlierCpu.push_back(second.cpu * 1e6 / second.pages);
        if (first.systemCalls && second.systemCalls) {
            freshCalls.push_back(static_cast<double>(*first.systemCalls) / (first.pages - 1));
            earlierCalls.push_back(static_cast<double>(*second.systemCalls) / (second.pages - 1));
        }
        const bench_support::BareCost encode = bench_support::bareEncode(pages);
        jpegBytes = encode.bytes;
        bare.push_back(encode.seconds * 1e6 / static_cast<double>(pages.size()));
        bareCpu.push_back(encode.cpuSeconds * 1e6 / static_cast<double>(pages.size()));
        state.SetIterationTime(first.seconds);
    }
    const double bareUs = median(bare);
    state.counters["pages"] = pageCount;
    state.counters["fresh_us_per_page"] = median(fresh);
    state.counters["earlier_us_per_page"] = median(earlier);
    state.counters["fresh_cpu_us_per_page"] = median(freshCpu);
    state.counters["earlier_cpu_us_per_page"] = median(earlierCpu);
    state.counters["bare_us_per_page"] = bareUs;
    state.counters["bare_cpu_us_per_page"] = median(bareCpu);
    state.counters["fresh_over_bare"] = median(fresh) / bareUs;
    state.counters["earlier_over_bare"] = median(earlier) / bareUs;
    state.counters["fresh_cpu_over_bare"] = median(freshCpu) / median(bareCpu);
    state.counters["earlier_cpu_over_bare"] = median(earlierCpu) / median(bareCpu);
    if (!freshCalls.empty()) {
        state.counters["fresh_syscalls_per_page"] = median(freshCalls);
        state.counters["earlier_syscalls_per_page"] = median(earlierCalls);
    }
    state.counters["bare_bytes_per_page"] = static_cast<double>(jpegBytes) / static_cast<double>(pages.size());
    state.SetLabel("syscalls: " + calls.what());
}
BENCHMARK(WholeRunAgainstBareEncode)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

}  // namespace

FOLIVEX_BENCH_MAIN()
