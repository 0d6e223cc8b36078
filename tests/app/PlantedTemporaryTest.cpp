// A first run while someone else plants a hard link to a file outside (or a
// pipe) at the next pages' temporary names, again and again: the file
// outside stays byte for byte as it was, the run ends, and every page file
// it leaves is whole: a JPEG, or the bitmap of the page it stopped at.
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>

#include "RunFixture.h"

namespace app_tests {
namespace {

std::string bytesOf(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool isWholeJpeg(const std::string& b) {
    return b.size() > 4 && b.compare(0, 2, "\xFF\xD8") == 0 && b.compare(b.size() - 2, 2, "\xFF\xD9") == 0;
}
// The page being converted when a run stopped is its whole bitmap.
bool isWholeBitmap(const std::string& b) { return b.size() == 54 + 320 * 240 * 3 && b.compare(0, 2, "BM") == 0; }

// The number after the last page file in the folder.
int nextPage(const fs::path& media) {
    int next = 0;
    std::error_code ec;
    for (fs::directory_iterator it(media, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() == 10 && name.compare(0, 2, "B1") == 0 && name.compare(6, 4, ".jpg") == 0)
            next = std::max(next, std::stoi(name.substr(2, 4)) + 1);
    }
    return next;
}

enum class Plant { HardLink, Fifo };

class PlantedTemporary : public RunFixture, public ::testing::WithParamInterface<Plant> {};

TEST_P(PlantedTemporary, NeitherWritesThroughNorHangsAndLeavesWholePages) {
    const fs::path outsideFile = dir / "outside.bin";
    std::string outside;
    for (int i = 0; i < 4096; ++i) outside += static_cast<char>(i * 31 % 251);
    std::ofstream(outsideFile, std::ios::binary) << outside;

    const fs::path book = dir.write("book.txt", numberedLines(3000));
    // The race is won now and then: several first runs, each into a folder of its own.
    for (int attempt = 0; attempt < 6; ++attempt) {
        SCOPED_TRACE("run " + std::to_string(attempt));
        host::SessionConfig cfg = config(book);
        cfg.outDir = dir / ("out" + std::to_string(attempt));
        fs::create_directories(cfg.outDir);
        const fs::path media = cfg.outDir / "DCIM" / "100MEDIA";
        std::atomic<bool> done{false};
        std::atomic<int> planted{0};
        std::thread racer([&] {
            const auto stop = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            while (!done && std::chrono::steady_clock::now() < stop) {
                // The moment the machine removes a name, it is planted again.
                const int next = nextPage(media);
                char names[2][32];
                for (int k = 0; k < 2; ++k) std::snprintf(names[k], sizeof names[k], "B1%04d.jpg.~new", next + k);
                for (int i = 0; i < 2000 && !done; ++i) {
                    for (const char* name : names) {
                        const fs::path at = media / name;
                        const bool made = GetParam() == Plant::HardLink ? ::link(outsideFile.c_str(), at.c_str()) == 0
                                                                        : ::mkfifo(at.c_str(), 0644) == 0;
                        if (made) ++planted;
                    }
                }
            }
        });
        host::HeadlessOptions options;
        std::ostringstream errors;
        options.errors = &errors;
        const RunResult r = run(cfg, options);
        done = true;
        racer.join();

        EXPECT_GT(planted.load(), 0) << "the racer never planted anything";
        EXPECT_TRUE(r.status == 0 || r.status == 1) << r.status;
        EXPECT_EQ(bytesOf(outsideFile), outside) << "the file outside was written through";
        for (const fs::path& page : r.pages) {
            SCOPED_TRACE(page.string());
            struct stat st {};
            ASSERT_EQ(::lstat(page.c_str(), &st), 0);
            EXPECT_TRUE(S_ISREG(st.st_mode));
            EXPECT_EQ(st.st_nlink, 1u) << "a page file is someone else's link";
            const std::string bytes = bytesOf(page);
            EXPECT_TRUE(isWholeJpeg(bytes) || (page == r.pages.back() && isWholeBitmap(bytes)));
        }
        if (r.status != 0) {
            // A run the racer stopped says which file and why.
            EXPECT_NE(errors.str().find(".jpg.~new ("), std::string::npos) << errors.str();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Plants, PlantedTemporary, ::testing::Values(Plant::HardLink, Plant::Fifo),
                         [](const auto& param) { return param.param == Plant::HardLink ? "HardLink" : "Fifo"; });

}  // namespace
}  // namespace app_tests
