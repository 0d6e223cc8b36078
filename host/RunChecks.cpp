#include "host/RunChecks.h"

#include <algorithm>
#include <filesystem>
#include <utility>

#include "app/Form1.h"
#include "host/EarlierPages.h"
#include "host/OutputLock.h"
#include "host/PageCheck.h"
#include "host/PageFolders.h"
#include "host/StopSignals.h"
#include "host/Volumes.h"

namespace host {

namespace {
constexpr std::int32_t kFirstPage = 10000;
}  // namespace

std::optional<std::filesystem::path> runPagesFolder(const SessionConfig& config) {
    if (config.mediaFolder.empty()) return pagesFolder(config.outDir);
    std::error_code ec;
    if (std::filesystem::symlink_status(config.mediaFolder, ec).type() != std::filesystem::file_type::directory)
        return std::nullopt;
    return config.mediaFolder;
}

std::uint64_t pagesForScreenfuls(std::uint64_t screenfuls) { return pageFilesFor(screenfuls); }

std::uint64_t pagesMade(std::int32_t lastPageIndex) {
    // Pages count from 10000: a last index of 10004 means 5 pages.
    return lastPageIndex >= kFirstPage ? static_cast<std::uint64_t>(lastPageIndex - kFirstPage + 1) : 0;
}

std::uint64_t runPage(const app::Form1& form) { return std::max<std::uint64_t>(pagesMade(form.lastPageIndex()), 1); }

int runChecked(const SessionConfig& config, HeadlessOptions options, const RunChecks& checks, std::ostream& err) {
    if (checks.clean) {
        if (const int status = cleanPageFolder(runPagesFolder(config), err); status != 0) return status;
    }
    std::int32_t lastPage = 0;
    auto atEnd = std::move(options.atEnd);
    options.atEnd = [&](win32::Machine& machine, app::Form1& form) {
        lastPage = form.lastPageIndex();
        if (atEnd) atEnd(machine, form);
    };
    int status = runHeadless(config, options);
    // The pages made are still there, whole: nothing from outside took them.
    // After a failure or a stop, the page being made may be cut short.
    if (options.pageFolder != nullptr) {
        // Whatever temporary the run left in its folder is its own (the folder
        // is locked), also where a folder moved mid-run took it.
        removeTemporariesIn(options.pageFolder->fd());
        const bool lastUnfinished = status != 0 || stop::requested() != 0;
        const std::int32_t checkedTo = lastUnfinished && lastPage > kFirstPage ? lastPage - 1 : lastPage;
        if (!(lastUnfinished && lastPage == kFirstPage))
            status = tellPageCheck(checkPages(options.pageFolder->fd(), checkedTo, false), status, err);
    }

    const std::uint64_t made = pagesMade(lastPage);
    if (status == 0 && checks.plannedPages && made != *checks.plannedPages)
        err << "folivex: planned " << *checks.plannedPages << " pages but made " << made << "\n";
    tellEarlierPagesIn(runPagesFolder(config), lastPage, err);
    return status;
}

}  // namespace host
