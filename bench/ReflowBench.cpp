// What joining a hard-wrapped text's lines costs as the layout reads them:
// a whole book streamed through the reader with reflow off and on, for
// books of 10, 50 and 200 MiB whose every line carries a margin of seven.
// The reader's own memory (the process's anonymous resident memory, the
// book itself being mapped) stays flat in the book's size.
//
//   build/bench/reflow_bench
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "bench/Scratch.h"
#include "platform/notepad/engine/Document.h"
#include "platform/notepad/engine/Reflow.h"
#include "platform/notepad/engine/ReflowReader.h"

namespace {

namespace fs = std::filesystem;

// Kilobytes of the process's resident memory of the given kind ("RssAnon").
long residentKiB(const std::string& kind) {
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind(kind + ":", 0) == 0) return std::stol(line.substr(kind.size() + 1));
    return -1;
}

// Paragraphs of eight lines of 60 characters after a margin of seven, a
// blank line between them.
fs::path book(int mebibytes) {
    const fs::path path = bench::scratch() / ("book" + std::to_string(mebibytes) + ".txt");
    if (fs::exists(path)) return path;
    std::string paragraph;
    for (int line = 0; line < 8; ++line) {
        paragraph += "       ";
        for (int word = 0; word < 10; ++word) paragraph += word == 0 ? "words" : " wordy";
        paragraph += "\n";
    }
    paragraph += "\n";
    std::ofstream out(path, std::ios::binary);
    for (std::uint64_t size = 0; size < static_cast<std::uint64_t>(mebibytes) << 20; size += paragraph.size())
        out << paragraph;
    return path;
}

void StreamBook(benchmark::State& state) {
    const bool reflow = state.range(0) != 0;
    const fs::path path = book(static_cast<int>(state.range(1)));
    auto doc = notepad::Document::open(path);
    if (!doc) {
        state.SkipWithError("the book does not open");
        return;
    }
    const notepad::ReflowRules rules = notepad::reflowRulesFor(*doc);
    long grew = 0;
    for (auto _ : state) {
        const long before = residentKiB("RssAnon");
        notepad::ReflowReader reader(*doc, 0, reflow ? &rules : nullptr);
        notepad::DecodedChar ch{};
        std::uint64_t chars = 0;
        while (reader.next(ch)) ++chars;
        benchmark::DoNotOptimize(chars);
        grew = std::max(grew, residentKiB("RssAnon") - before);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * fs::file_size(path)));
    state.counters["anon_KiB_grown"] = static_cast<double>(grew);
    state.counters["joins"] = notepad::reflowJoinsLines(rules) ? 1 : 0;
}
BENCHMARK(StreamBook)->ArgsProduct({{0, 1}, {10, 50, 200}})->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

FOLIVEX_BENCH_MAIN();
