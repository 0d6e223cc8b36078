#include "host/BookRun.h"

#include <cstdlib>
#include <filesystem>
#include <string>

#include "host/RunChecks.h"
#include "host/Volumes.h"

namespace host {

namespace fs = std::filesystem;

int planAndCheck(const SessionConfig& config, bool volumes, std::ostream& err, BookPlan& plan) {
    // Counting stops at one run's worth, so a long book still starts at once;
    // only volumes need the whole count.
    plan = planBook(config, false);
    std::uint64_t pages = plan.pages;
    if (!plan.counted) {
        if (volumes) {
            plan = planBook(config, true);
            pages = plan.pages;
            err << "folivex: the book needs " << plan.pages << " pages and a run stops at " << kPagesPerRun
                << "; capturing it as " << plan.starts.size() << " volumes\n";
        } else {
            pages = kPagesPerRun;
            err << "folivex: the book needs more than " << kPagesPerRun << " pages and a run stops at " << kPagesPerRun
                << "; only the first " << kPagesPerRun << " are made (--volumes makes all of them)\n";
        }
    }
    std::error_code ec;
    const std::uintmax_t textBytes = volumes && plan.starts.size() > 1 ? fs::file_size(config.document, ec) : 0;
    fs::path existing = config.outDir;
    while (!fs::exists(existing, ec) && existing.has_parent_path() && existing != existing.parent_path())
        existing = existing.parent_path();
    if (const auto why = checkRoom(existing, pages, textBytes)) {
        err << "folivex: not enough room in the output folder " << config.outDir << ": " << *why << "\n";
        return 2;
    }
    return 0;
}

int runBook(const SessionConfig& config, const HeadlessOptions& options, bool volumes, const BookPlan& plan,
            std::ostream& err, bool clean) {
    // A count that stopped at one run's worth still says what the run makes.
    const bool known = plan.counted || plan.pages >= kPagesPerRun;
    if (!volumes || plan.starts.size() <= 1) {
        RunChecks checks{known ? std::optional(pagesForScreenfuls(plan.pages)) : std::nullopt, clean};
        return runChecked(config, options, checks, err);
    }

    // Each volume is a run of its own on its part of the text.
    std::error_code ec;
    std::string tmpl = (fs::temp_directory_path(ec) / "folivex-volumes-XXXXXX").string();
    if (::mkdtemp(tmpl.data()) == nullptr) {
        err << "folivex: cannot make a folder for the volumes' texts in " << fs::temp_directory_path(ec) << "\n";
        return 2;
    }
    const fs::path work = tmpl;
    int status = 0;
    for (std::size_t k = 0; k < plan.starts.size() && status == 0; ++k) {
        SessionConfig volume = config;
        volume.outDir = config.outDir / volumeFolderName(k);
        volume.document = work / (volumeFolderName(k) + ".txt");
        std::optional<std::uint64_t> end;
        if (k + 1 < plan.starts.size()) end = plan.starts[k + 1];
        std::string why;
        fs::create_directories(volume.outDir, ec);
        if (ec || !writeVolumeText(config.document, plan.starts[k], end, volume.document, why)) {
            err << "folivex: cannot prepare volume " << k + 1 << ": " << (ec ? ec.message() : why) << "\n";
            status = 2;
            break;
        }
        if (options.progress != nullptr)
            *options.progress << "volume " << k + 1 << " of " << plan.starts.size() << "\n";
        // Every volume but the last is a full run.
        const std::uint64_t screenfuls = k + 1 < plan.starts.size() ? kPagesPerRun : plan.pages - k * kPagesPerRun;
        status = runChecked(volume, options, RunChecks{pagesForScreenfuls(screenfuls), clean}, err);
        fs::remove(volume.document, ec);
    }
    fs::remove_all(work, ec);
    return status;
}

}  // namespace host
