// folivex: a text document in, numbered JPEG pages for a picture viewer out.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <system_error>

#include "app/Form1.h"
#include "host/BookInput.h"
#include "host/BookRun.h"
#include "host/CardRun.h"
#include "host/CoverPage.h"
#include "host/EarlierPages.h"
#include "host/HeadlessRun.h"
#include "host/MissingCharacters.h"
#include "host/Options.h"
#include "host/OutputLock.h"
#include "host/PageFolders.h"
#include "host/RunReport.h"
#include "host/ScreenTarget.h"
#include "host/Session.h"
#include "host/StandardStreams.h"
#include "host/StopSignals.h"
#include "host/Volumes.h"
#include "platform/notepad/engine/Reflow.h"
#include "platform/win32/Machine.h"
#include "platform/win32/Screen.h"
#include "platform/win32/kernel/Clock.h"

#if FOLIVEX_HAVE_GUI
#include "host/gui/GuiRun.h"
#include "host/gui/LiveWindow.h"
#endif

#ifndef FOLIVEX_VERSION
// Stands in when the build defines no version, so that --version still prints "folivex 0".
#define FOLIVEX_VERSION "0"
#endif

namespace fs = std::filesystem;

namespace {

// main returns this value as its exit status; 2 is also what main gives when a setting, the
// document or the output folder cannot be used.
int usageError(const std::string& message) {
    std::cerr << "folivex: " << message << "\n"
              << "Try 'folivex --help'.\n";
    return 2;
}

// A run's last lines: what it made, and how far a run that a close cut
// short got. (A stop signal's own line has said how far the run got, and
// an error is told last.)
int endOfRun(int status, const host::BookReport& report, const host::ReportNames& names) {
    if (status == 0 || status == host::kStoppedByClose) host::tellMade(report, names, std::cerr);
    return status;
}

}  // namespace

int runFolivex(int argc, char** argv) {
    const auto options = host::parseOptions(argc, argv);
    if (!options) return usageError(options.error());
    if (options->help) {
        std::cout << host::usageText();
        return 0;
    }
    if (options->version) {
        std::cout << "folivex " << FOLIVEX_VERSION << "\n";
        return 0;
    }

    const host::Installation installation = host::locateInstallation();
    host::SessionConfig config;
    config.document = options->document.empty() ? installation.sampleDocument : options->document;
    config.systemFolder = installation.systemFolder;
    config.page = notepad::PageSize{options->pageWidth, options->pageHeight};
    config.quality = options->quality;
    config.exif = options->exif;
    if (const auto font = host::chooseFont(
            options->font, options->fontSize != 0 ? options->fontSize : config.notepad.pixelSize, config);
        !font) {
        std::cerr << "folivex: cannot use the font '" << options->font << "': " << font.error() << "\n";
        return 2;
    }

    config.notepad.reflow = options->reflow;
    config.notepad.pageBreaks = options->chapters;
    config.notepad.pageNumbers.shown = options->pageNumbers;
    config.notepad.hyphenate = options->hyphenate;
    if (const auto patterns = host::checkHyphenation(config.notepad); !patterns) {
        std::cerr << "folivex: --hyphenate: " << patterns.error() << "\n";
        return 2;
    }

    std::error_code ec;
    config.document = fs::absolute(config.document, ec);
    config.notepad.encoding = options->encoding;
    // A card of several books checks each of its documents itself.
    const bool card = options->documents.size() > 1;
    if (card && options->gui) return usageError("--gui shows one book; give one document");
    if (card && !options->screenPng.empty()) return usageError("--screen saves one book's screen; give one document");
    // An e-book is paged as its text, made before anything is written.
    host::BookInput book;
    const fs::path given = config.document;
    if (!card) {
        if (const auto text = book.prepare(config.document); !text) {
            std::cerr << "folivex: cannot read the document " << config.document << ": " << text.error() << "\n";
            return 2;
        } else if (*text) {
            // The window pages on as far as the reader goes: it shows the whole book.
            if (options->gui) {
                if (const auto whole = book.convertAll(); !whole) {
                    std::cerr << "folivex: cannot read the document " << config.document << ": " << whole.error()
                              << "\n";
                    return 2;
                }
            }
            config.document = **text;
            config.notepad.encoding = "UTF-8";
            // Its chapters stand after form feeds: each starts a page.
            config.notepad.pageBreaks = true;
        }
        const auto encoding = host::checkDocument(config.document, config.notepad.encoding);
        if (!encoding) {
            std::cerr << "folivex: cannot read the document " << given << ": " << encoding.error() << "\n";
            return 2;
        }
        if (host::worthSaying(*encoding)) std::cerr << "folivex: reading the document as " << *encoding << "\n";
        if (config.notepad.reflow) {
            const auto doc = notepad::Document::open(config.document, 0, {}, config.notepad.encoding);
            if (doc && !notepad::reflowJoinsLines(notepad::reflowRulesFor(*doc)))
                std::cerr << "folivex: --reflow found no hard-wrapped paragraphs to join; the lines stay as they are\n";
        }
    }
    // An e-book's cover is read once its pages are made: an FB2 keeps its
    // pictures at its end, so reading it would hold back the first page
    // until the whole book was read.
    const bool coverToCome = !book.kind().empty() && !options->noCover && !options->gui;
    // The pages go to the current folder unless told otherwise; one that was
    // deleted has no path to write to.
    const fs::path here = fs::current_path(ec);
    if (ec && (options->outDir.empty() || options->outDir.is_relative())) {
        std::cerr << "folivex: cannot use the current folder (" << ec.message()
                  << "; was it deleted?); give the output folder with --out DIR\n";
        return 2;
    }
    config.outDir = fs::absolute(options->outDir.empty() ? here : options->outDir, ec);
    if (fs::exists(config.outDir, ec) && !fs::is_directory(config.outDir, ec)) {
        std::cerr << "folivex: the output folder " << config.outDir << " is a file, not a folder\n";
        return 2;
    }
    if (card) {
        host::CardOptions cardRun;
        cardRun.documents = options->documents;
        cardRun.base = config;
        cardRun.outAsGiven = options->outDir;
        cardRun.volumes = options->volumes;
        cardRun.clean = options->clean;
        cardRun.noCover = options->noCover;
        cardRun.jobs = options->jobs;
        cardRun.messages = &std::cout;
        cardRun.progress = ::isatty(STDERR_FILENO) ? &std::cerr : nullptr;
        return host::runCard(cardRun, std::cerr);
    }
    if (const auto target = host::checkScreenTarget(options->screenPng, config.document, config.outDir); !target) {
        std::cerr << "folivex: --screen will not write " << options->screenPng << ": " << target.error() << "\n";
        return 2;
    }
    // One run per output folder, told at once when the folder is there already.
    host::OutputLock lock;
    auto lockOutput = [&] {
        const auto taken = lock.take(config.outDir);
        if (taken) return true;
        std::cerr << "folivex: cannot use the output folder " << config.outDir << ": " << taken.error() << "\n";
        return false;
    };
    if (fs::is_directory(config.outDir, ec) && !lockOutput()) return 2;
        // The window opens before anything is written, so that a missing display leaves no trace.
#if FOLIVEX_HAVE_GUI
    std::unique_ptr<host::gui::LiveWindow> window;
    if (options->gui) {
        auto opened = host::gui::LiveWindow::open(win32::kScreenWidth, win32::kScreenHeight);
        if (!opened) {
            std::cerr << "folivex: --gui needs a display (" << opened.error() << ")\n";
            return 2;
        }
        window = std::move(*opened);
    }
#else
    if (options->gui) {
        std::cerr << "folivex: --gui is not available: this folivex was built without SDL2\n";
        return 2;
    }
#endif
    host::BookPlan plan;
    if (const int status = host::planAndCheck(config, options->volumes && !options->gui, std::cerr, plan, &book);
        status != 0)
        return status;
    const host::ReportNames names{options->outDir, given.filename().string()};
    host::BookReport report;
    const bool inVolumes = options->volumes && !options->gui && plan.starts.size() > 1;
    if (const auto link = host::linkedPageFolder(config.outDir, inVolumes ? plan.starts.size() : 0)) {
        std::cerr << "folivex: the page folder " << *link
                  << " is a symbolic link; pages are not written through links\n";
        return 2;
    }
    if (!fs::exists(config.outDir, ec) && (!fs::create_directories(config.outDir, ec) || ec)) {
        std::cerr << "folivex: cannot make the output folder " << config.outDir << ": " << ec.message() << "\n";
        return 2;
    }
    if (!lockOutput()) return 2;
    // DCIM and the page folder are locked by themselves too: another path
    // (a bind mount) may lead another run to them.
    auto dcim = host::FolderLock::take(lock.fd(), "DCIM", config.outDir / "DCIM");
    if (!dcim) {
        std::cerr << "folivex: " << dcim.error() << "\n";
        return 2;
    }
    if (const int left = host::removePageTemporaries(lock.fd()); left > 0)
        std::cerr << "folivex: removed " << left << " unfinished page file" << (left == 1 ? "" : "s")
                  << " (*.~new) that an interrupted run left\n";
    host::FolderLock media;
    if (!inVolumes) {
        auto taken = host::FolderLock::take(dcim->fd(), "100MEDIA", dcim->path() / "100MEDIA");
        if (!taken) {
            std::cerr << "folivex: " << taken.error() << "\n";
            return 2;
        }
        media = std::move(*taken);
        // The machine's page folder is this folder, opened once as the run
        // starts: pages go on into it wherever it is moved, never into a
        // folder put in its place, as a volume's do.
        config.mediaFolder = media.path();
        host::stop::holdPageFolder(media.fd());
    }

#if FOLIVEX_HAVE_GUI
    if (window) {
        if (options->clean && (host::cleanEarlierPages(config.outDir, std::cerr) != 0 ||
                               host::cleanLaterFolders(config.outDir, 1, std::cerr) != 0))
            return 2;
        host::gui::GuiOptions gui;
        gui.messages = &std::cout;
        gui.screenPng = options->screenPng;
        gui.documentName = names.document;
        gui.plannedPages = host::runPlannedPages(plan);
        config.notepad.pageNumbers.total = gui.plannedPages.value_or(0);
        report.planned = gui.plannedPages;
        gui.report = &report;
        host::MissingCharacters missing;
        gui.atEnd = [&](win32::Machine& m, app::Form1& form) {
            host::tellEarlierPages(config.outDir, form.lastPageIndex(), std::cerr);
            host::tellLaterFolders(config.outDir, 1, std::cerr);
            missing.collect(m);
        };
        host::stop::runStarts();
        const int status = host::gui::runGui(config, *window, gui);
        missing.tell(std::cerr);
        return endOfRun(status, report, names);
    }
#endif
    host::HeadlessOptions run;
    run.messages = &std::cout;
    run.progress = ::isatty(STDERR_FILENO) ? &std::cerr : nullptr;
    run.screenPng = options->screenPng;
    // Told once for the whole book, after its last volume.
    host::MissingCharacters missing;
    run.atEnd = [&](win32::Machine& m, app::Form1&) { missing.collect(m); };
    run.report = &report;
    run.dcim = &*dcim;
    if (!inVolumes) run.pageFolder = &media;
    if (coverToCome) run.clockStart = win32::Clock::hostNow();
    // A text made only as far as this run's pages is that share of the book.
    run.place.shareOfPart = book.shareInText();
    host::stop::runStarts();
    const int status = host::runBook(config, run, options->volumes, plan, std::cerr, options->clean);
    // The cover goes in once the book's pages are there, dated before the first.
    if (status == 0 && coverToCome) {
        if (const auto cover = host::readCover(given, std::cerr)) {
            if (const auto written = host::writeCoverPage(config, *cover, *run.clockStart); !written)
                std::cerr << "folivex: the cover of " << given << " was not written: " << written.error() << "\n";
        }
    }
    missing.tell(std::cerr);
    return endOfRun(status, report, names);
}

int main(int argc, char** argv) {
    // Before anything can be written or a signal can come.
    host::standard::setUp();
    host::stop::catchSignals();
    const int status = runFolivex(argc, argv);
    return host::standard::finish(host::stop::untoldStop(status, std::cerr));
}
