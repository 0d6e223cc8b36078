// The benchmarks' own folder for one process, and their main, which runs
// the benchmarks and removes the folder afterwards.
#pragma once

#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <string>
#include <system_error>

namespace bench {

// Made on first use beneath the temporary folder, under a name no other
// process picks.
inline const std::filesystem::path& scratch() {
    static const std::filesystem::path dir = [] {
        std::filesystem::path d =
            std::filesystem::temp_directory_path() / ("folivex-bench-" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(d);
        return d;
    }();
    return dir;
}

inline int runAndClean(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    std::filesystem::remove_all(scratch(), ec);
    return 0;
}

}  // namespace bench

#define FOLIVEX_BENCH_MAIN()                                                                                           \
    int main(int argc, char** argv) { return bench::runAndClean(argc, argv); }
