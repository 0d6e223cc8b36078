// What telling a document's encoding costs: the guess on the first 64 KiB,
// and the time to the first page of a long book in an 8-bit encoding beside
// the same book in UTF-8 (the guess reads a bounded prefix, so both stay
// flat in the book's size).
//
//   build/bench/encoding_bench
#include <benchmark/benchmark.h>
#include <iconv.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include "bench/Scratch.h"
#include "host/HeadlessRun.h"
#include "platform/notepad/engine/Decoder.h"
#include "platform/notepad/engine/Document.h"
#include "platform/notepad/engine/Encoding.h"
#include "platform/runtime/Error.h"

namespace {

namespace fs = std::filesystem;

using bench::scratch;

// The sample in `encoding`, with what it lacks spelled as iconv does.
std::string sampleIn(const char* encoding) {
    std::ifstream in(FOLIVEX_SAMPLE, std::ios::binary);
    std::string utf8((std::istreambuf_iterator<char>(in)), {});
    const iconv_t cd = iconv_open((std::string(encoding) + "//TRANSLIT").c_str(), "UTF-8");
    std::string out(utf8.size() * 4, '\0');
    char* src = utf8.data();
    char* dst = out.data();
    std::size_t srcLeft = utf8.size(), dstLeft = out.size();
    iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    iconv_close(cd);
    out.resize(out.size() - dstLeft);
    return out;
}

fs::path bigDocument(const char* encoding, std::uintmax_t bytes) {
    const fs::path p = scratch() / (std::string(encoding) + "-" + std::to_string(bytes) + ".txt");
    if (fs::exists(p)) return p;
    const std::string sample = sampleIn(encoding);
    std::ofstream out(p, std::ios::binary);
    for (std::uintmax_t written = 0; written < bytes; written += sample.size()) out << sample;
    return p;
}

const char* kEncodings[] = {"UTF-8", "KOI8-R", "UTF-16LE"};

void DetectEncoding(benchmark::State& state) {
    const std::string bytes = sampleIn(kEncodings[state.range(0)]);
    for (auto _ : state)
        benchmark::DoNotOptimize(
            notepad::detectEncoding(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    state.SetLabel(kEncodings[state.range(0)]);
}
BENCHMARK(DetectEncoding)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

// Decoding the whole sample character by character.
void DecodeSample(benchmark::State& state) {
    const fs::path p = bigDocument(kEncodings[state.range(0)], 1);
    const auto doc = notepad::Document::open(p);
    for (auto _ : state) {
        notepad::Decoder decoder(*doc, 0);
        notepad::DecodedChar ch{};
        std::size_t n = 0;
        while (decoder.next(ch)) ++n;
        benchmark::DoNotOptimize(n);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(doc->size()) * static_cast<std::int64_t>(state.iterations()));
    state.SetLabel(kEncodings[state.range(0)]);
}
BENCHMARK(DecodeSample)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

void TimeToFirstPage(benchmark::State& state) {
    const char* encoding = kEncodings[state.range(0)];
    const fs::path doc = bigDocument(encoding, static_cast<std::uintmax_t>(state.range(1)) * 1024 * 1024);
    host::SessionConfig config;
    config.document = doc;
    config.outDir = scratch() / (std::string("out-") + encoding);
    fs::create_directories(config.outDir);
    config.systemFolder = FOLIVEX_SYSTEM_DIR;
    for (auto _ : state) {
        host::HeadlessOptions options;
        int yields = 0;
        options.onYield = [&](win32::Machine&, app::Form1&) {
            if (++yields == 2) throw runtime::ProgramEnd{0, {}};
        };
        host::runHeadless(config, options);
    }
    state.SetLabel(encoding);
    state.counters["doc_MiB"] = static_cast<double>(fs::file_size(doc)) / (1024.0 * 1024.0);
}
BENCHMARK(TimeToFirstPage)->ArgsProduct({{0, 1, 2}, {1, 200}})->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

FOLIVEX_BENCH_MAIN()
