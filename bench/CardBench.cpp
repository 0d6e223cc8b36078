// A card of books side by side against one of its books alone: four books
// of the same length made at once, on as many cores as this process may use,
// and one of them made by itself the same way.
//
//   taskset -c 0-3 build/bench/card_bench
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

#include "bench/Scratch.h"
#include "host/CardPlan.h"
#include "host/CardRun.h"

namespace {

namespace fs = std::filesystem;

using bench::scratch;

// Book k: the sample from its k-th paragraph on, round again, until it
// reaches `bytes`; the books differ but are as long.
fs::path bookOf(int k, std::uintmax_t bytes) {
    const fs::path p = scratch() / ("book-" + std::to_string(k) + "-" + std::to_string(bytes) + ".txt");
    if (fs::exists(p)) return p;
    std::ifstream in(FOLIVEX_SAMPLE, std::ios::binary);
    std::vector<std::string> paragraphs;
    for (std::string line; std::getline(in, line);) paragraphs.push_back(line + "\n");
    std::ofstream out(p, std::ios::binary);
    std::uintmax_t written = 0;
    for (std::size_t i = static_cast<std::size_t>(k); written < bytes; ++i) {
        const std::string& paragraph = paragraphs[i % paragraphs.size()];
        out << paragraph;
        written += paragraph.size();
    }
    return p;
}

// One card of `books`, timed from the first book's count to the summary.
double secondsFor(const std::vector<fs::path>& books, const std::string& outName) {
    host::CardOptions o;
    o.documents = books;
    o.base.systemFolder = FOLIVEX_SYSTEM_DIR;
    o.base.outDir = scratch() / outName;
    std::ostringstream said;
    int status = 0;
    const auto start = std::chrono::steady_clock::now();
    // On a thread of its own, as in a process of its own: the card and the
    // book alone both start without what an earlier run left in this thread.
    std::thread([&] { status = host::runCard(o, said); }).join();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (status != 0) throw std::runtime_error(said.str());
    return seconds;
}

void FourBooksAgainstOneAlone(benchmark::State& state) {
    const auto bytes = static_cast<std::uintmax_t>(state.range(0)) * 1024;
    std::vector<fs::path> four;
    for (int k = 0; k < 4; ++k) four.push_back(bookOf(k, bytes));
    double one = 0, all = 0;
    for (auto _ : state) {
        const double alone = secondsFor({four.front()}, "alone");
        const double card = secondsFor(four, "card");
        state.SetIterationTime(card);
        one += alone;
        all += card;
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["cores"] = host::usableCores();
    state.counters["one_alone_ms"] = one / n * 1000.0;
    state.counters["four_ms"] = all / n * 1000.0;
    state.counters["four_over_one"] = all / one;
}
BENCHMARK(FourBooksAgainstOneAlone)
    ->Arg(100)
    ->Arg(400)
    ->Arg(1200)
    ->ArgName("KiB_each")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->MinTime(3.0);

}  // namespace

FOLIVEX_BENCH_MAIN()
