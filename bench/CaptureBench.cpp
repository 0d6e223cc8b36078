// Whole capture runs, the time to a book's first page, and the bare JPEG
// encode of the same pages for comparison.
//
//   build/bench/capture_bench                 all of them
//   build/bench/capture_bench --benchmark_filter=FirstPage
//   build/bench/capture_bench --benchmark_filter='HardWrapped.*reflow:1'   one variant per process,
//                                                                        for its own peak memory
#include <benchmark/benchmark.h>
#include <jpeglib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <vector>

#include "host/HeadlessRun.h"
#include "platform/runtime/Error.h"
#include "platform/runtime/JpegPicture.h"

namespace {

namespace fs = std::filesystem;

fs::path scratch() {
    static const fs::path dir = [] {
        fs::path d = fs::temp_directory_path() / ("folivex-bench-" + std::to_string(std::random_device{}()));
        fs::create_directories(d);
        return d;
    }();
    return dir;
}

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

// 500 pages of a long book, run to the 500th page.
void LongCapture(benchmark::State& state) {
    const auto config = configFor(bigDocument(8 * 1024 * 1024), "long");
    constexpr int kPages = 500;
    for (auto _ : state) {
        host::HeadlessOptions options;
        int yields = 0;
        options.onYield = [&](win32::Machine&, app::Form1&) {
            if (++yields == 2 * kPages) throw runtime::ProgramEnd{0, {}};
        };
        host::runHeadless(config, options);
    }
    state.counters["pages_per_s"] = benchmark::Counter(
        static_cast<double>(kPages) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.SetLabel("compare with BareEncode's pages_per_s");
}
BENCHMARK(LongCapture)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// libjpeg-turbo alone: the same 320 x 240 pages, quality 90, 4:2:0, into memory.
void BareEncode(benchmark::State& state) {
    const auto config = configFor(FOLIVEX_SAMPLE, "sample");
    if (pagesIn(config.outDir).empty()) host::runHeadless(config, {});
    std::vector<runtime::ImageData> pages;
    for (const auto& p : pagesIn(config.outDir)) {
        std::ifstream in(p, std::ios::binary);
        const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
        if (auto d = runtime::decodeJpeg(bytes)) pages.push_back(std::move(*d));
    }
    if (pages.empty()) {
        state.SkipWithError("no JPEG pages to encode");
        return;
    }
    std::size_t i = 0;
    for (auto _ : state) {
        const runtime::ImageData& img = pages[i++ % pages.size()];
        jpeg_compress_struct c{};
        jpeg_error_mgr err{};
        c.err = jpeg_std_error(&err);
        jpeg_create_compress(&c);
        unsigned char* out = nullptr;
        unsigned long size = 0;
        jpeg_mem_dest(&c, &out, &size);
        c.image_width = static_cast<JDIMENSION>(img.width);
        c.image_height = static_cast<JDIMENSION>(img.height);
        c.input_components = 3;
        c.in_color_space = JCS_EXT_BGR;
        jpeg_set_defaults(&c);
        jpeg_set_quality(&c, 90, TRUE);
        jpeg_start_compress(&c, TRUE);
        while (c.next_scanline < c.image_height) {
            JSAMPROW row = const_cast<JSAMPROW>(img.bgr.data() + (img.height - 1 - c.next_scanline) * img.stride());
            jpeg_write_scanlines(&c, &row, 1);
        }
        jpeg_finish_compress(&c);
        jpeg_destroy_compress(&c);
        benchmark::DoNotOptimize(size);
        std::free(out);
    }
    state.counters["pages_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BareEncode)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    fs::remove_all(scratch(), ec);
    return 0;
}
