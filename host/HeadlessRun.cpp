/*
 * Drives the program's form without a user, from showing it to closing it, and turns the way it
 * ended into an exit status. runHeadless sets up a machine, hangs its work on the machine's hooks,
 * then shows the form and clicks its button; the watching, polling and progress all happen in
 * those hooks while messages are pumped. The hooks and the main path share `current`, the form
 * while it may be used, and the progress line, which is ended before other output. An early end
 * arrives as a ProgramEnd exception, and what the form knows is read before it is destroyed.
 */
#include "host/HeadlessRun.h"

#include <algorithm>
#include <cstdio>
#include <iomanip>
#include <iostream>
#include <string>

#include "app/Form1.h"
#include "host/CardPlan.h"
#include "host/DocumentWatch.h"
#include "host/FolderWatch.h"
#include "host/MessageLine.h"
#include "host/OutputLock.h"
#include "host/PageCheck.h"
#include "host/PngWriter.h"
#include "host/ProgressLine.h"
#include "host/RunChecks.h"
#include "host/ScreenSize.h"
#include "host/ScreenTarget.h"
#include "host/StopSignals.h"
#include "host/WatchedForm.h"
#include "platform/notepad/NotepadWindow.h"
#include "platform/runtime/Error.h"
#include "platform/win32/Hooks.h"
#include "platform/win32/Machine.h"
#include "platform/win32/Screen.h"
#include "platform/win32/kernel/Clock.h"
#include "platform/win32/kernel/CodePage.h"
#include "platform/win32/kernel/ProgramTable.h"
#include "platform/win32/kernel/WorkAhead.h"
#include "platform/win32/pixels/Surface.h"
#include "platform/win32/user/MessagePump.h"
#include "platform/win32/user32.h"

namespace host {

namespace {

const notepad::NotepadProgram* findNotepad(win32::Machine& m) {
    for (const auto& p : m.programs().running())
        if (auto* n = dynamic_cast<const notepad::NotepadProgram*>(p.get())) return n;
    return nullptr;
}

// Where the run is, or nothing before Notepad is up.
std::string progressNow(win32::Machine& m, const app::Form1* form, const BookPlace& place) {
    // Empty text tells the callers to leave the progress line as it is.
    const auto* n = findNotepad(m);
    if (n == nullptr || form == nullptr) return {};
    return progressText(place, runPage(*form), n->progress()) + " ";
}

// The button events carry no position of their own, so the cursor is moved first. Pumping then
// delivers the click, and the run it starts goes on inside this call.
void clickAt(win32::Machine& m, int x, int y) {
    SetCursorPos(x, y);
    mouse_event(MOUSEEVENTF_LEFTDOWN, 0, 0, 0, 0);
    mouse_event(MOUSEEVENTF_LEFTUP, 0, 0, 0, 0);
    win32::pumpMessages(m);
}

}  // namespace

std::string progressText(const BookPlace& place, std::uint64_t page, double shareOfPart) {
    std::string text = "page " + std::to_string(place.pagesBefore + page);
    if (place.pages) text += " of " + std::to_string(*place.pages);
    char share[40];
    // The share within this part is scaled into the whole document: with 0.25 before it, a part of
    // 0.5 and 0.4 of that done, the line says 45.0%. The clamp keeps a part from counting beyond
    // its own share.
    std::snprintf(share, sizeof share, ", %.1f%% of the document",
                  (place.shareBefore + std::clamp(shareOfPart, 0.0, 1.0) * place.shareOfPart) * 100.0);
    text += share;
    if (place.volumes > 0)
        text += ", volume " + std::to_string(place.volume + 1) + " of " + std::to_string(place.volumes);
    return text;
}

int runHeadless(const SessionConfig& config, const HeadlessOptions& options) {
    win32::MachineScope scope;
    win32::Machine& machine = scope.machine();
    prepareMachine(machine, config);
    // Only a thread count still left to follow the cores is replaced; one set otherwise stays.
    if (options.cores && machine.workAhead().threads() == win32::WorkAhead::Threads::ByCores)
        machine.workAhead().setThreads(workAheadFor(*options.cores));
    if (options.clockStart) machine.clock().set(*options.clockStart);
    std::ostream& errors = options.errors != nullptr ? *options.errors : std::cerr;
    watchDocument(machine, config.document, errors, config.documentStamp);
    const auto folderChanged = watchFolders(machine, {options.dcim, options.pageFolder}, errors);

    // Null until the form is built and again once the program has ended; the hooks test it because
    // messages may be pumped outside that span.
    WatchedForm* current = nullptr;
    ProgressLine progress(options.progress);
    // The line shows where the run got to, the end included, before anything
    // else is printed.
    auto endProgress = [&] {
        if (!progress.showing()) return;
        if (const std::string text = progressNow(machine, current, options.place); !text.empty())
            progress.show(text, true);
        progress.end();
    };
    // Answers at once, so that no box can hold up the run. The box counts as OK even when there is
    // no stream to print it on.
    machine.hooks().messageBox = [&](std::u16string_view caption, std::u16string_view text, UINT) {
        endProgress();
        if (options.messages != nullptr) *options.messages << messageLine(caption, text) << std::endl;
        return IDOK;
    };
    stop::CloseOnStop closeOnStop;
    machine.hooks().afterPump.add([&] {
        // Closing on a stop request needs the form's window, so both polls wait until it is
        // loaded.
        if (current != nullptr && current->loaded()) {
            closeOnStop.poll(current->hWnd());
            current->poll(machine);
        }
        if (options.onYield && current != nullptr) options.onYield(machine, *current);
        if (options.progress == nullptr || current == nullptr || !current->running()) return;
        if (const std::string text = progressNow(machine, current, options.place); !text.empty()) progress.show(text);
    });

    int status = 0;
    std::int32_t lastPage = 0, lastWritten = 0;
    ClosedWindow closed = ClosedWindow::None;
    bool screenSaved = false;
    auto saveScreen = [&] {
        // The flag is set before the write, so a failed attempt is not repeated by the later call.
        // A failed write turns only a status of 0 into 1 and never hides an earlier error.
        if (options.screenPng.empty() || screenSaved) return;
        screenSaved = true;
        if (const auto saved = host::saveScreen(win32::screenOf(machine), options.screenPng); !saved) {
            std::fprintf(stderr, "folivex: cannot write %s: %s\n", options.screenPng.c_str(), saved.error().c_str());
            if (status == 0) status = 1;
        }
    };
    {
        // The block ends the form's life before the pages are dropped and the report is made,
        // while the machine still stands.
        WatchedForm form;
        fitScreen(machine, form);
        current = &form;
        try {
            form.Show();
            win32::pumpMessages(machine);
            // A stop asked for before the click skips the run, but the window is still closed in
            // the usual way below.
            if (form.loaded() && stop::requested() == 0) {
                const POINT origin = form.clientOrigin();
                const auto& b = form.Command7;
                // The middle of the button in screen coordinates: with the client area at x 100, a
                // button at 20 and 90 wide is clicked at 100 + 20 + 45 = 165.
                clickAt(machine, origin.x + b.left() + b.width() / 2, origin.y + b.top() + b.height() / 2);
                endProgress();
            }
            // Asked again, because the form may have been unloaded during the run.
            if (form.loaded()) {
                // The desktop as the run left it, the window still on it.
                saveScreen();
                PostMessageW(form.hWnd(), WM_CLOSE, 0, 0);
                win32::pumpMessages(machine);
            }
        } catch (const runtime::ProgramEnd& end) {
            status = end.exitCode;
            // Which file the ending error was about, and what the system said.
            if (!end.detail.empty()) errors << "folivex: " << end.detail << "\n";
            // A file error may come from a folder moved or a page removed
            // from outside: that is the reason to tell.
            if (status != 0 && !folderChanged() && end.detail.empty() && options.pageFolder != nullptr)
                tellMissingPage(*options.pageFolder, form.lastPageIndex(), errors);
        }
        // Cleared before atEnd, so that a pump from there on neither polls the ended form nor
        // calls onYield with it. The endProgress below then only ends the line, without refreshing
        // it.
        current = nullptr;
        lastPage = form.lastBookPage();
        lastWritten = form.lastPageIndex();
        closed = form.closedMidRun();
        if (options.atEnd) options.atEnd(machine, form);
        endProgress();
        // Takes the screen when an exception skipped the call above; after a normal end it does
        // nothing.
        saveScreen();
    }
    // Only a closed Notepad leads to dropped pages; a run ended by closing another window keeps
    // what it wrote.
    if (closed == ClosedWindow::Notepad) dropPages(runPagesFolder(config), lastPage, lastWritten);
    if (options.report != nullptr) {
        options.report->runs.push_back(RunMade{runPagesFolder(config).value_or(runMediaFolder(config)), lastPage});
        if (closed != ClosedWindow::None && status == 0 && stop::requested() == 0) options.report->closed = closed;
    }
    // A failure or a stop request outranks a closed window: only with neither does the run report
    // kStoppedByClose. The other cases go through stoppedStatus, which is given the status so far
    // and the pages made.
    if (status == 0 && stop::requested() == 0 && closed != ClosedWindow::None) return kStoppedByClose;
    return stop::stoppedStatus(status, pagesMade(lastPage), runMediaFolder(config), errors);
}

}  // namespace host
