#include "host/BookRun.h"

#include <algorithm>
#include <filesystem>
#include <string>

#include "app/Form1.h"
#include "host/BookInput.h"
#include "host/DocumentWatch.h"
#include "host/EarlierPages.h"
#include "host/OutputLock.h"
#include "host/PageFolders.h"
#include "host/RunChecks.h"
#include "host/StopSignals.h"
#include "host/Volumes.h"
#include "platform/win32/Machine.h"
#include "platform/win32/kernel/Clock.h"

namespace host {

namespace fs = std::filesystem;

namespace {

// 2108-01-01 00:00 UTC: a FAT file system, as on a viewer's memory card,
// keeps no later date.
constexpr std::int64_t kPastFatDates = win32::Clock::kUnixEpoch + 4'354'819'200LL * win32::Clock::kTicksPerSecond;

}  // namespace

std::vector<PageFolder> bookPageFolders(const SessionConfig& config, bool volumes, const BookPlan& plan,
                                        std::size_t firstFolder) {
    if (!volumes || plan.starts.size() <= 1)
        return {PageFolder{runMediaFolder(config), plan.counted ? pageFilesFor(plan.pages) : kPagesPerRun, config.page,
                           config.quality}};
    std::vector<PageFolder> runs;
    std::uint64_t left = plan.pages;
    for (std::size_t k = 0; k < plan.starts.size(); ++k) {
        const std::uint64_t pages = std::min(left, kPagesPerRun);
        left -= pages;
        runs.push_back(PageFolder{volumeMediaFolder(config.outDir, firstFolder + k), pageFilesFor(pages), config.page,
                                  config.quality});
    }
    return runs;
}

namespace {

// The screenfuls of volume k: every volume but the last is a full run.
std::uint64_t volumeScreenfuls(const BookPlan& plan, std::size_t k) {
    return k + 1 < plan.starts.size() ? plan.pagesPerVolume : plan.pages - k * plan.pagesPerVolume;
}

// Volume k's place in the book: its pages counted on from those the volumes
// before made, its share of the document from where its part starts.
BookPlace volumePlace(const BookPlan& plan, std::size_t k, std::uint64_t pagesBefore) {
    BookPlace place;
    place.pagesBefore = pagesBefore;
    place.pages = bookPlannedPages(plan);
    place.volume = k;
    place.volumes = plan.starts.size();
    const auto whole = static_cast<double>(plan.ends.back() - plan.starts.front());
    if (whole > 0) {
        place.shareBefore = static_cast<double>(plan.starts[k] - plan.starts.front()) / whole;
        place.shareOfPart = static_cast<double>(plan.ends[k] - plan.starts[k]) / whole;
    }
    return place;
}

}  // namespace

namespace {

// Whether the plan of a text made only in part holds the run's pages: it
// ends past them, and the line where the next run would start is whole, so
// that the run's last page shows what the whole book's would.
bool reachesPastRun(const BookPlan& plan, const BookInput& book) {
    return !plan.counted && plan.starts.size() > 1 && plan.starts[1] < book.wholeLineBytes();
}

// The text the next try needs: from the pages per byte so far, that of one
// run and a page more with three tenths to spare, and at least half again what
// is there.
std::uint64_t nextTextBytes(const BookPlan& plan, const BookInput& book) {
    const std::uint64_t have = book.wholeLineBytes();
    std::uint64_t want = have + have / 2 + (64 << 10);
    if (plan.counted && plan.pages > 0) {
        const double perPage = static_cast<double>(have) / static_cast<double>(plan.pages);
        const auto estimate = static_cast<std::uint64_t>(perPage * static_cast<double>(kPagesPerRun + 1) * 1.3);
        want = std::max(want, estimate);
    }
    return want;
}

// The book planned, its text made on (when it is an e-book's made in part)
// until the plan holds the run's pages or the whole book is there; all of
// it first when every page is counted. A fault in the text made is `fault`.
win32::Result<BookPlan> planMade(const SessionConfig& config, bool countAll, BookInput* book, std::string& fault) {
    if (book != nullptr && countAll && !book->whole()) {
        if (const auto made = book->convertAll(); !made) {
            fault = made.error();
            return win32::Failure{fault};
        }
    }
    // The machine that measures the text is made once for all the tries.
    win32::MachineScope scope;
    prepareMachine(scope.machine(), config);
    for (;;) {
        win32::Result<BookPlan> counted = planOnMachine(config, countAll);
        if (!counted || counted->change || book == nullptr || book->whole() || reachesPastRun(*counted, *book))
            return counted;
        const auto made = book->convertTo(nextTextBytes(*counted, *book));
        if (!made) {
            fault = made.error();
            return win32::Failure{fault};
        }
    }
}

}  // namespace

int planOnly(const SessionConfig& config, bool volumes, std::ostream& err, BookPlan& plan, BookInput* book) {
    // Counting stops at one run's worth, so a long book still starts at once;
    // only volumes need the whole count.
    std::string fault;
    win32::Result<BookPlan> counted = planMade(config, false, book, fault);
    const bool longBook = counted && !counted->counted && !counted->change;
    if (longBook && volumes) counted = planMade(config, true, book, fault);
    if (!fault.empty()) {
        err << "folivex: cannot read the document " << book->document() << ": " << fault << "\n";
        return 2;
    }
    if (!counted) {
        err << "folivex: cannot read the document: " << counted.error() << "\n";
        return 2;
    }
    plan = std::move(*counted);
    if (plan.change) {
        err << "folivex: the document " << config.document.string() << " changed while its pages were being counted "
            << describeChange(*plan.change) << "\n";
        return 1;
    }
    if (longBook && volumes) {
        if (const auto fits = checkVolumes(plan.starts.size()); !fits) {
            // Counting stopped past the last volume DCIM numbers.
            err << "folivex: the book needs " << (plan.counted ? "" : "more than ") << plan.pages
                << " pages: " << (plan.counted ? "" : "at least ") << fits.error() << "\n";
            return 2;
        }
        err << "folivex: the book needs " << plan.pages << " pages and a run stops at " << kPagesPerRun
            << "; capturing it as " << plan.starts.size() << " volumes\n";
    } else if (longBook) {
        err << "folivex: the book needs more than " << kPagesPerRun << " pages and a run stops at " << kPagesPerRun
            << "; only the first " << kPagesPerRun << " are made (--volumes makes all of them)\n";
    }
    return 0;
}

int planAndCheck(const SessionConfig& config, bool volumes, std::ostream& err, BookPlan& plan, BookInput* book) {
    if (const int status = planOnly(config, volumes, err, plan, book); status != 0) return status;
    if (const auto room = checkRoom(bookPageFolders(config, volumes, plan)); !room) {
        err << "folivex: not enough room in the output folder " << config.outDir << ": " << room.error() << "\n";
        return 2;
    }
    return 0;
}

namespace {

int runParts(const SessionConfig& config, const HeadlessOptions& options, bool volumes, const BookPlan& plan,
             std::ostream& err, bool clean, std::size_t firstFolder = 0) {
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
    if (!volumes || plan.starts.size() <= 1) {
        if (!unchanged()) return 1;
        const RunChecks checks{runPlannedPages(plan), clean};
        planned.notepad.pageNumbers.total = checks.plannedPages.value_or(0);
        run.place.pages = checks.plannedPages;
        if (run.report != nullptr) run.report->planned = checks.plannedPages;
        return runChecked(planned, run, checks, err);
    }

    // Each volume is a run of its own on its part of the file, read in place,
    // into the next DCIM/1NNMEDIA; its machine's clock starts where the
    // dates of the volume before stopped, so the book sorts by date too.
    std::int64_t clockStart = options.clockStart.value_or(win32::Clock::hostNow());
    const std::uint64_t files = plan.pages;  // one file a page, none repeated
    if (clockStart + static_cast<std::int64_t>(files - 1) * kDaysBetweenPages * win32::Clock::kTicksPerDay >=
        kPastFatDates)
        err << "folivex: the book's last pages are dated after 2107, which a FAT memory card cannot keep; "
               "copied onto one, they will not sort by date\n";
    if (run.report != nullptr) run.report->planned = bookPlannedPages(plan);
    std::uint64_t pagesBefore = 0;
    for (std::size_t k = 0; k < plan.starts.size(); ++k) {
        if (!unchanged()) return 1;
        SessionConfig volume = planned;
        const std::size_t folder = firstFolder + k;
        volume.mediaFolder = volumeMediaFolder(config.outDir, folder);
        volume.documentRange = win32::ByteRange{plan.starts[k], plan.ends[k]};
        // Its pages are numbered on from the volumes before, of the whole book.
        volume.notepad.pageNumbers.first = pagesBefore + 1;
        volume.notepad.pageNumbers.total = bookPlannedPages(plan);
        if (k < plan.chapters.size()) volume.notepad.pageNumbers.chapter = plan.chapters[k];
        // The volume's folder is locked while its run writes into it, as
        // the book's DCIM is for the whole book.
        FolderLock held;
        if (options.dcim != nullptr) {
            auto taken = FolderLock::take(options.dcim->fd(), volumeFolderName(folder),
                                          options.dcim->path() / volumeFolderName(folder));
            if (!taken) {
                err << "folivex: volume " << k + 1 << ": " << taken.error() << "\n";
                return 2;
            }
            held = std::move(*taken);
            volume.mediaFolder = held.path();
        } else {
            std::error_code ec;
            fs::create_directories(volume.mediaFolder, ec);
            if (ec) {
                err << "folivex: cannot make the folder of volume " << k + 1 << ", " << volume.mediaFolder << ": "
                    << ec.message() << "\n";
                return 2;
            }
        }
        HeadlessOptions volumeRun = run;
        if (held.fd() >= 0) {
            volumeRun.pageFolder = &held;
            stop::holdPageFolder(held.fd());
        }
        volumeRun.clockStart = clockStart;
        std::int32_t lastPage = 0;
        volumeRun.atEnd = [&](win32::Machine& machine, app::Form1& form) {
            lastPage = form.lastPageIndex();
            if (run.atEnd) run.atEnd(machine, form);
        };
        // Every volume but the last is a full run.
        const std::uint64_t screenfuls = volumeScreenfuls(plan, k);
        volumeRun.place = volumePlace(plan, k, pagesBefore);
        const int status = runChecked(volume, volumeRun, RunChecks{pagesForScreenfuls(screenfuls), clean}, err);
        stop::releasePageFolder(held.fd());
        if (status != 0) return status;
        // Page n of a run is dated 3 (n - 1) days on; the next volume's first, 3 days after this one's last.
        clockStart += static_cast<std::int64_t>(pagesMade(lastPage)) * kDaysBetweenPages * win32::Clock::kTicksPerDay;
        pagesBefore += pagesMade(lastPage);
    }
    return 0;
}

}  // namespace

std::uint64_t bookPlannedPages(const BookPlan& plan) {
    std::uint64_t pages = 0;
    for (std::size_t k = 0; k < plan.starts.size(); ++k) pages += pagesForScreenfuls(volumeScreenfuls(plan, k));
    return pages;
}

std::optional<std::uint64_t> runPlannedPages(const BookPlan& plan) {
    if (!plan.counted && plan.pages < kPagesPerRun) return std::nullopt;
    return pagesForScreenfuls(plan.pages);
}

int runBook(const SessionConfig& config, const HeadlessOptions& options, bool volumes, const BookPlan& plan,
            std::ostream& err, bool clean) {
    // Volume folders beyond this book's, left by a longer one, would follow it on the card.
    const std::size_t used = volumes ? std::max<std::size_t>(plan.starts.size(), 1) : 1;
    if (clean && cleanLaterFolders(config.outDir, used, err) != 0) return 2;
    const int status = runParts(config, options, volumes, plan, err, clean);
    tellLaterFolders(config.outDir, used, err);
    return status;
}

int runBookAt(const SessionConfig& config, const HeadlessOptions& options, bool volumes, const BookPlan& plan,
              std::ostream& err, std::size_t firstFolder) {
    return runParts(config, options, volumes, plan, err, false, firstFolder);
}

}  // namespace host
