#include "host/BookRun.h"

#include <filesystem>
#include <string>

#include "host/DocumentWatch.h"
#include "host/RunChecks.h"
#include "host/Volumes.h"

namespace host {

namespace fs = std::filesystem;

namespace {

// The page folders the runs of a book write to, and how many page files each.
std::vector<PageFolder> pageFolders(const SessionConfig& config, bool volumes, const BookPlan& plan) {
    if (!volumes || plan.starts.size() <= 1)
        return {PageFolder{config.outDir, plan.counted ? pageFilesFor(plan.pages) : kPagesPerRun, config.page}};
    std::vector<PageFolder> runs;
    std::uint64_t left = plan.pages;
    for (std::size_t k = 0; k < plan.starts.size(); ++k) {
        const std::uint64_t pages = std::min(left, kPagesPerRun);
        left -= pages;
        runs.push_back(PageFolder{config.outDir / volumeFolderName(k), pageFilesFor(pages), config.page});
    }
    return runs;
}

}  // namespace

int planAndCheck(const SessionConfig& config, bool volumes, std::ostream& err, BookPlan& plan) {
    // Counting stops at one run's worth, so a long book still starts at once;
    // only volumes need the whole count.
    plan = planBook(config, false);
    const bool longBook = !plan.counted && plan.error.empty() && !plan.change;
    if (longBook && volumes) plan = planBook(config, true);
    if (!plan.error.empty()) {
        err << "folivex: cannot read the document: " << plan.error << "\n";
        return 2;
    }
    if (plan.change) {
        err << "folivex: the document " << config.document.string() << " changed while its pages were being counted "
            << describeChange(*plan.change) << "\n";
        return 1;
    }
    if (longBook && volumes) {
        err << "folivex: the book needs " << plan.pages << " pages and a run stops at " << kPagesPerRun
            << "; capturing it as " << plan.starts.size() << " volumes\n";
    } else if (longBook) {
        err << "folivex: the book needs more than " << kPagesPerRun << " pages and a run stops at " << kPagesPerRun
            << "; only the first " << kPagesPerRun << " are made (--volumes makes all of them)\n";
    }
    if (const auto why = checkRoom(pageFolders(config, volumes, plan))) {
        err << "folivex: not enough room in the output folder " << config.outDir << ": " << *why << "\n";
        return 2;
    }
    return 0;
}

int runBook(const SessionConfig& config, const HeadlessOptions& options, bool volumes, const BookPlan& plan,
            std::ostream& err, bool clean) {
    HeadlessOptions run = options;
    if (run.errors == nullptr) run.errors = &err;
    // A document changed since it was counted would not match its plan.
    auto unchanged = [&] {
        const auto change = notepad::changeSince(plan.stamp, config.document);
        if (change) err << documentChangedLine(config.document, *change) << "\n";
        return !change;
    };
    SessionConfig planned = config;
    planned.documentStamp = plan.stamp;
    // A count that stopped at one run's worth still says what the run makes.
    const bool known = plan.counted || plan.pages >= kPagesPerRun;
    if (!volumes || plan.starts.size() <= 1) {
        if (!unchanged()) return 1;
        const RunChecks checks{known ? std::optional(pagesForScreenfuls(plan.pages)) : std::nullopt, clean};
        return runChecked(planned, run, checks, err);
    }

    // Each volume is a run of its own on its part of the file, read in place.
    for (std::size_t k = 0; k < plan.starts.size(); ++k) {
        if (!unchanged()) return 1;
        SessionConfig volume = planned;
        volume.outDir = config.outDir / volumeFolderName(k);
        volume.documentRange = win32::ByteRange{plan.starts[k], plan.ends[k]};
        std::error_code ec;
        fs::create_directories(volume.outDir, ec);
        if (ec) {
            err << "folivex: cannot make the folder of volume " << k + 1 << ", " << volume.outDir << ": " << ec.message()
                << "\n";
            return 2;
        }
        if (options.progress != nullptr)
            *options.progress << "volume " << k + 1 << " of " << plan.starts.size() << "\n";
        // Every volume but the last is a full run.
        const std::uint64_t screenfuls =
            k + 1 < plan.starts.size() ? plan.pagesPerVolume : plan.pages - k * plan.pagesPerVolume;
        if (const int status = runChecked(volume, run, RunChecks{pagesForScreenfuls(screenfuls), clean}, err);
            status != 0)
            return status;
    }
    return 0;
}

}  // namespace host
