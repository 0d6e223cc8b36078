/*
 * Makes a card of books from the first look at the documents to the closing lines. Card::run goes
 * through its stages in order: documents checked, pages counted and placed, folders made and
 * locked, then the books made side by side on worker threads. Each stage uses what the one before
 * settled, and a status other than 0 from a stage before the making ends the card there. While
 * books are made, a thread writes its results to its own book's BookState and its lines to that
 * book's streams, and stopping_ tells the other books of a failure.
 */
#include "host/CardRun.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <system_error>
#include <thread>

#include "app/Form1.h"
#include "host/BookInput.h"
#include "host/BookRun.h"
#include "host/CardOutput.h"
#include "host/CardPlan.h"
#include "host/CoverPage.h"
#include "host/EarlierPages.h"
#include "host/MissingCharacters.h"
#include "host/OutputLock.h"
#include "host/PageFolders.h"
#include "host/RunChecks.h"
#include "host/RunReport.h"
#include "host/StopSignals.h"
#include "platform/notepad/engine/Document.h"
#include "platform/notepad/engine/Reflow.h"
#include "platform/win32/kernel/Clock.h"
#include "platform/win32/user32.h"

namespace host {

namespace fs = std::filesystem;

namespace {

constexpr const char* kEllipsis = "\xE2\x80\xA6";

// Calls work(0) ... work(items - 1), at most `jobs` at a time, this thread one of them.
template <class Work>
void onWorkers(std::size_t items, int jobs, Work work) {
    // The shared counter gives each index to one thread only and in rising order, so a free thread
    // takes the lowest book not yet begun. Work of uneven length spreads itself this way.
    std::atomic<std::size_t> next{0};
    auto loop = [&] {
        for (std::size_t k = next++; k < items; k = next++) work(k);
    };
    // The calling thread counts as one, so the pool starts at 1: with 3 jobs and 5 items two
    // threads are added. With no items none is added and loop() returns at once.
    const std::size_t threads = std::min<std::size_t>(static_cast<std::size_t>(std::max(jobs, 1)), items);
    std::vector<std::thread> pool;
    for (std::size_t t = 1; t < threads; ++t) pool.emplace_back(loop);
    loop();
    for (std::thread& t : pool) t.join();
}

// A book while the card is made, and what became of it.
struct BookState {
    // NotMade is what a book keeps when the card stopped before its turn. StoppedForCard is kept
    // apart from Failed, so that a book closed because of another is not reported as the cause.
    enum class End { NotMade, Made, Failed, StoppedForCard };
    End end = End::NotMade;
    int status = 0;
    BookReport report;
    MissingCharacters missing;
    // Atomic because any book's thread adds up the pages of all books for the progress line. The
    // fields above are written by the book's own thread and read by others after the workers have
    // joined.
    std::atomic<std::uint64_t> pagesBefore{0};  // page files its ended volumes made
    std::atomic<std::uint64_t> pagesNow{0};     // and the run being made
    std::atomic<bool> closedForCard{false};
};

std::string pagesText(std::uint64_t n) { return std::to_string(n) + (n == 1 ? " page" : " pages"); }

// books_, names_, given_, inputs_ and covers_ are parallel: index k is the same book in each, and
// checkDocuments adds to all five together. The options and the error stream are held by reference
// and must outlive the Card.
class Card {
public:
    Card(const CardOptions& options, std::ostream& err) : options_(options), err_(err) {}

    int run();

private:
    int checkDocuments();
    int plan();
    int prepareFolders();
    void makeBook(std::size_t k);
    std::string progressText() const;
    void fail(std::size_t k);
    void tellEnd(int status);

    const CardOptions& options_;
    std::ostream& err_;
    std::vector<CardBook> books_;
    std::vector<std::string> names_;
    std::vector<fs::path> given_;  // each book's document as given, made absolute
    std::vector<std::unique_ptr<BookInput>> inputs_;
    std::vector<std::optional<books::RgbPicture>>
        covers_;  // each e-book's cover, when it has one  // the texts of e-books, kept while the card is made
    int jobs_ = 1;
    OutputLock lock_;
    FolderLock dcim_;
    std::unique_ptr<CardOutput> output_;
    // BookState holds atomics, which can be neither copied nor moved, so the array is made once at
    // its full size.
    std::unique_ptr<BookState[]> states_;
    std::atomic<bool> stopping_{false};
    std::atomic<std::size_t> ended_{0};
    std::mutex failMutex_;
    // The first book to fail in time, which need not be the lowest in number. Its status becomes
    // that of the card.
    std::optional<std::size_t> failed_;
};

// Fills the parallel lists, one entry per document, and returns 2 at the first document that
// cannot be read or is given twice. Nothing is written to the output folder here.
int Card::checkDocuments() {
    for (const fs::path& document : options_.documents) {
        CardBook book;
        book.config = options_.base;
        std::error_code ec;
        const fs::path given = fs::absolute(document, ec);
        book.config.document = given;
        book.name = given.filename().string();
        // An e-book is paged as its text, made before anything is written.
        inputs_.push_back(std::make_unique<BookInput>());
        // Three outcomes: an error ends the card, an empty result leaves the document to be read
        // as it is, and a path names the text to be read in its place.
        if (const auto text = inputs_.back()->prepare(given); !text) {
            err_ << "folivex: cannot read the document " << given << ": " << text.error() << "\n";
            return 2;
        } else if (*text) {
            book.config.document = **text;
            book.config.notepad.encoding = "UTF-8";
            // Its chapters stand after form feeds: each starts a page.
            book.config.notepad.pageBreaks = true;
        }
        // Checks the file that will be paged, which for an e-book is its text by now; the messages
        // still name the document as given.
        const auto encoding = checkDocument(book.config.document, book.config.notepad.encoding);
        if (!encoding) {
            err_ << "folivex: cannot read the document " << given << ": " << encoding.error() << "\n";
            return 2;
        }
        if (worthSaying(*encoding))
            err_ << "folivex: " << book.name << ": reading the document as " << *encoding << "\n";
        // Only a note to the user: the status stays 0 whether or not there are lines to join, and
        // a document that does not open here is passed over without a word.
        if (book.config.notepad.reflow) {
            const auto doc = notepad::Document::open(book.config.document, 0, {}, book.config.notepad.encoding);
            if (doc && !notepad::reflowJoinsLines(notepad::reflowRulesFor(*doc)))
                err_ << "folivex: " << book.name
                     << ": --reflow found no hard-wrapped paragraphs to join; the lines stay as they are\n";
        }
        // An e-book's cover is read now, so that one that cannot be is told
        // before the pages; it is dated a step before its book's first page.
        std::optional<books::RgbPicture> cover;
        if (!inputs_.back()->kind().empty() && !options_.noCover) cover = readCover(given, err_);
        book.filesBefore = cover ? 1 : 0;
        // Added even when empty, so that covers_[k] stays with book k.
        covers_.push_back(std::move(cover));
        books_.push_back(std::move(book));
        // The name is read back from books_, since `book` has just been moved from.
        names_.push_back(books_.back().name);
        given_.push_back(given);
    }
    // Compares the documents as given, not config.document, which for an e-book is the path of its
    // text.
    if (const auto twice = repeatedDocument(given_)) {
        err_ << "folivex: the document " << given_[twice->second] << " is book " << twice->first + 1
             << " of the card already (" << given_[twice->first] << "); a book goes onto a card once\n";
        return 2;
    }
    return 0;
}

// Every book's pages are counted before any is made, side by side: each
// book's first date depends on the pages of all the books before it.
int Card::plan() {
    std::vector<std::ostringstream> said(books_.size());
    std::vector<int> statuses(books_.size(), 0);
    // Each call touches only the elements of its own k, so no lock is needed. The messages are
    // collected and written after the join, in book order whatever order the counts ended in.
    onWorkers(books_.size(), jobs_, [&](std::size_t k) {
        statuses[k] = planOnly(books_[k].config, options_.volumes, said[k], books_[k].plan, inputs_[k].get());
    });
    for (std::size_t k = 0; k < books_.size(); ++k) {
        err_ << withBookName(said[k].str(), names_[k], "folivex: ");
        // The first failing book in card order decides the status, and the messages of the books
        // after it are not told.
        if (statuses[k] != 0) return statuses[k];
    }
    // One clock value starts the whole card; placeBooks dates every later book on from it.
    const auto placed = placeBooks(books_, options_.volumes, options_.clockStart.value_or(win32::Clock::hostNow()));
    if (!placed) {
        err_ << "folivex: " << placed.error() << "\n";
        return 2;
    }
    // planOnly leaves the room unchecked, because books that each fit alone may not fit together;
    // here the folders of all of them are checked at once.
    if (const auto room = checkRoom(cardPageFolders(books_, options_.volumes)); !room) {
        err_ << "folivex: not enough room in the output folder " << options_.base.outDir << ": " << room.error()
             << "\n";
        return 2;
    }
    return 0;
}

// The output folder made and locked, DCIM too, as for one book; what a run
// cut short left behind removed; with --clean, every folder of the card
// emptied of earlier pages, and those beyond it.
int Card::prepareFolders() {
    const fs::path& out = options_.base.outDir;
    // Looked for before the output folder is made or changed, over as many folders as the card
    // takes.
    if (const auto link = linkedPageFolder(out, cardFolders(books_))) {
        err_ << "folivex: the page folder " << *link << " is a symbolic link; pages are not written through links\n";
        return 2;
    }
    std::error_code ec;
    // create_directories also returns false when it made nothing, and that is taken as a failure
    // like an error code.
    if (!fs::exists(out, ec) && (!fs::create_directories(out, ec) || ec)) {
        err_ << "folivex: cannot make the output folder " << out << ": " << ec.message() << "\n";
        return 2;
    }
    if (const auto taken = lock_.take(out); !taken) {
        err_ << "folivex: cannot use the output folder " << out << ": " << taken.error() << "\n";
        return 2;
    }
    // Taken through the descriptor of the locked output folder. makeBook later takes the folders
    // of single-run books through dcim_ in the same way, so this order has to stay.
    auto dcim = FolderLock::take(lock_.fd(), "DCIM", out / "DCIM");
    if (!dcim) {
        err_ << "folivex: " << dcim.error() << "\n";
        return 2;
    }
    dcim_ = std::move(*dcim);
    if (const int left = removePageTemporaries(lock_.fd()); left > 0)
        err_ << "folivex: removed " << left << " unfinished page file" << (left == 1 ? "" : "s")
             << " (*.~new) that an interrupted run left\n";
    if (!options_.clean) return 0;
    // Done here, on one thread and before any book is begun, so that cleaning cannot meet pages
    // that the card itself is making.
    for (std::size_t folder = 0; folder < cardFolders(books_); ++folder) {
        const fs::path media = volumeMediaFolder(out, folder);
        std::optional<fs::path> there;
        // symlink_status does not follow a link, so only a real directory is handed on for
        // cleaning; otherwise `there` stays empty.
        if (fs::symlink_status(media, ec).type() == fs::file_type::directory) there = media;
        if (cleanPageFolder(there, err_) != 0) return 2;
    }
    return cleanLaterFolders(out, cardFolders(books_), err_) != 0 ? 2 : 0;
}

std::string Card::progressText() const {
    std::uint64_t done = 0, planned = 0;
    for (std::size_t k = 0; k < books_.size(); ++k) {
        // The counters are read one by one while other threads change them, so the sum is a figure
        // for display and not an exact moment.
        done += states_[k].pagesBefore.load() + states_[k].pagesNow.load();
        planned += books_[k].pageFiles;
    }
    // The page being made counts, as a reader counts: page 1 while the first is made.
    done = std::max<std::uint64_t>(done, 1);
    return "page " + std::to_string(done) + " of " + std::to_string(planned) + ", " + std::to_string(ended_.load()) +
           " of " + std::to_string(books_.size()) + " books made ";
}

void Card::fail(std::size_t k) {
    const std::lock_guard<std::mutex> lock(failMutex_);
    // Later failures leave failed_ as it is, so the closing line names the book that stopped the
    // card.
    if (!failed_) failed_ = k;
    stopping_.store(true);
}

// Runs on a worker thread, from the check whether the card is stopping to the book's final state.
// Every way out calls ended(k), because CardOutput holds back the lines of all later books until
// this one has ended.
void Card::makeBook(std::size_t k) {
    BookState& state = states_[k];
    if (stopping_.load() || stop::requested() != 0) {
        output_->ended(k);
        return;
    }
    const CardBook& book = books_[k];
    std::ostream& said = output_->errors(k);
    HeadlessOptions run;
    run.messages = &output_->messages(k);
    run.errors = &said;
    run.report = &state.report;
    run.dcim = &dcim_;
    run.clockStart = book.clockStart;
    // All books get the same share, worked out from the whole card: 8 cores, 4 jobs and 3 books
    // give 2 cores each, even when fewer books are left to make.
    run.cores = coresPerBook(usableCores(), jobs_, books_.size());
    // Moves the ended run's pages from pagesNow to pagesBefore, so that the next volume counts on
    // from them.
    run.atEnd = [&state](win32::Machine& machine, app::Form1& form) {
        state.missing.collect(machine);
        state.pagesBefore += pagesMade(form.lastPageIndex());
        state.pagesNow = 0;
    };
    // `posted` lives in the lambda, which is why it is mutable: the window is sent one close and
    // not another at each later yield.
    run.onYield = [this, k, &state, posted = false](win32::Machine& machine, app::Form1& form) mutable {
        state.pagesNow = pagesMade(form.lastPageIndex());
        // Another book failed: this one ends as a close of its window ends
        // a run, with the page being made finished.
        if (stopping_.load() && !posted) {
            posted = true;
            // Set before the close is posted, so that the status this close brings about is put
            // down to the card and not to this book.
            state.closedForCard = true;
            PostMessageW(form.hWnd(), WM_CLOSE, 0, 0);
        }
        if (options_.onYield) options_.onYield(k, machine, form);
        if (options_.progress != nullptr) output_->progress(progressText());
    };
    SessionConfig config = book.config;
    FolderLock held;
    // A book that is one run has its folder locked here and passed on in `run`. For a book in
    // volumes only the first folder's number is passed, and runBookAt is told to use volumes.
    if (!book.inVolumes) {
        const std::string name = volumeFolderName(book.firstFolder);
        auto taken = FolderLock::take(dcim_.fd(), name, dcim_.path() / name);
        // A folder that cannot be taken fails the book and so stops the card, as a failed run
        // does, but before any page is made.
        if (!taken) {
            said << "folivex: " << taken.error() << "\n";
            state.status = 2;
            state.end = BookState::End::Failed;
            fail(k);
            output_->ended(k);
            return;
        }
        held = std::move(*taken);
        config.mediaFolder = held.path();
        // `run` points to the local lock, which therefore has to stand until runBookAt has
        // returned.
        run.pageFolder = &held;
        stop::holdPageFolder(held.fd());
    }
    state.status = runBookAt(config, run, options_.volumes, book.plan, said, book.firstFolder);
    // Called while `held` still stands, so that the stop signals give up the descriptor before its
    // owner goes away.
    stop::releasePageFolder(held.fd());
    // The cover goes into the book's first folder once its pages are there.
    if (state.status == 0 && !state.closedForCard.load() && covers_[k]) {
        SessionConfig first = config;
        // placeBooks sets mediaFolder only for a book that is one run, so the first volume's
        // folder is worked out here.
        if (book.inVolumes) first.mediaFolder = volumeMediaFolder(first.outDir, book.firstFolder);
        if (const auto written = writeCoverPage(first, *covers_[k], book.clockStart); !written)
            said << "folivex: the cover of " << given_[k] << " was not written: " << written.error() << "\n";
    }
    // Being closed for the card excuses only status 0 and the status of a close. Any other status
    // is this book's own failure, even if the close had been posted.
    if (state.closedForCard.load() && (state.status == 0 || state.status == kStoppedByClose)) {
        state.end = BookState::End::StoppedForCard;
    } else if (state.status != 0) {
        state.end = BookState::End::Failed;
        fail(k);
    } else {
        state.end = BookState::End::Made;
    }
    // Has to come before ended(k), which may write out the book's buffer at once; lines added
    // after that would not be told.
    state.missing.tell(said);
    ++ended_;
    output_->ended(k);
}

// The card's last lines: what each book made, and the card as a whole; or,
// after a failure, what stands of each book and which one stopped the card.
void Card::tellEnd(int status) {
    // Runs after the workers have joined, so it reads the states without locks and writes to err_
    // directly. A failed book has no line of its own in the loop; its errors have been told
    // through CardOutput.
    PageFilesMade total;
    for (std::size_t k = 0; k < books_.size(); ++k) {
        const BookState& state = states_[k];
        const ReportNames names{options_.outAsGiven, names_[k]};
        if (state.end == BookState::End::Made) {
            tellMade(state.report, names, err_);
        } else if (state.end == BookState::End::StoppedForCard) {
            for (const RunMade& run : state.report.runs)
                err_ << "folivex: " << names_[k] << ": stopped as another book failed: "
                     << madeLine(shownFolder(options_.outAsGiven, run.mediaFolder),
                                 pageFilesMade(run.mediaFolder, run.lastPage), {})
                     << "\n";
        } else if (state.end == BookState::End::NotMade) {
            err_ << "folivex: " << names_[k] << ": not made\n";
        }
        for (const RunMade& run : state.report.runs) {
            const PageFilesMade made = pageFilesMade(run.mediaFolder, run.lastPage);
            total.count += made.count;
            total.bytes += made.bytes;
        }
    }
    // The folders shown are the first and last of the card: books taking 3 folders and 1 give
    // 100MEDIA to 103MEDIA.
    if (status == 0) {
        const fs::path dcim = dcim_.path();
        const fs::path shownDcim =
            options_.outAsGiven.empty() ? dcim.filename() : options_.outAsGiven / dcim.filename();
        err_ << "folivex: " << pagesText(total.count) << " of " << books_.size() << " books in "
             << shownDcim.generic_string() << " (" << volumeFolderName(0) << " " << kEllipsis << " "
             << volumeFolderName(cardFolders(books_) - 1) << "), " << sizeText(total.bytes) << "\n";
    } else if (failed_ && stop::requested() == 0) {
        // Reached only when no stop signal came, as the card then ended because of this book.
        // Books are counted from 1 in the message, from 0 in the code.
        const std::size_t k = *failed_;
        err_ << "folivex: the card stopped at book " << k + 1 << " of " << books_.size() << ", " << names_[k] << ", in "
             << shownFolder(options_.outAsGiven, volumeMediaFolder(options_.base.outDir, books_[k].firstFolder))
             << " (status " << status << ")\n";
    }
}

int Card::run() {
    // A number of jobs that was asked for is used as it is; kMaxJobs bounds only the default taken
    // from the cores.
    jobs_ = options_.jobs > 0 ? options_.jobs : std::min(usableCores(), kMaxJobs);
    if (const int status = checkDocuments(); status != 0) return status;
    // Told at once when another run holds the folder, before the books are counted.
    std::error_code ec;
    // A folder that does not exist yet cannot be locked here; prepareFolders makes it and takes
    // the lock then.
    if (fs::is_directory(options_.base.outDir, ec)) {
        if (const auto taken = lock_.take(options_.base.outDir); !taken) {
            err_ << "folivex: cannot use the output folder " << options_.base.outDir << ": " << taken.error() << "\n";
            return 2;
        }
    }
    if (const int status = plan(); status != 0) return status;
    if (const int status = prepareFolders(); status != 0) return status;

    // Both are made before the workers start, since makeBook uses them from its first lines.
    // CardOutput takes a copy of the names, as tellEnd still needs them.
    output_ = std::make_unique<CardOutput>(names_, options_.messages, err_, options_.progress);
    states_ = std::make_unique<BookState[]>(books_.size());
    stop::runStarts();
    onWorkers(books_.size(), jobs_, [this](std::size_t k) { makeBook(k); });
    // Where the card got to, its end included.
    if (options_.progress != nullptr && ended_.load() > 0) output_->progress(progressText(), true);
    output_->endProgress();

    int status = 0;
    // Safe to read without failMutex_, as onWorkers returns only after its threads have joined.
    if (failed_) status = states_[*failed_].status;
    tellLaterFolders(options_.base.outDir, cardFolders(books_), err_);
    tellEnd(status);
    return status;
}

}  // namespace

int runCard(const CardOptions& options, std::ostream& err) { return Card(options, err).run(); }

}  // namespace host
