#include "host/gui/GuiRun.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <iostream>

#include "app/Form1.h"
#include "host/DocumentWatch.h"
#include "host/MessageLine.h"
#include "host/RunChecks.h"
#include "host/ScreenSize.h"
#include "host/ScreenTarget.h"
#include "host/StopSignals.h"
#include "host/WatchedForm.h"
#include "host/gui/InputBridge.h"
#include "host/gui/LiveWindow.h"
#include "host/gui/WindowTitle.h"
#include "platform/runtime/Error.h"
#include "platform/win32/Hooks.h"
#include "platform/win32/Machine.h"
#include "platform/win32/Screen.h"
#include "platform/win32/files/DriveTable.h"
#include "platform/win32/pixels/Surface.h"
#include "platform/win32/user/InputQueue.h"
#include "platform/win32/user/MessageBoxDialog.h"
#include "platform/win32/user/MessagePump.h"
#include "platform/win32/user32.h"

namespace host::gui {

namespace {

// Longest wait for host events when no frame is due; only a bound, since
// nothing on the machine changes without input.
constexpr int kIdleWaitMs = 250;

// Ties the machine to the live window for one run: every yield takes in
// host input and shows the screen, and message boxes become modal dialogs
// on the emulated desktop.
class LiveLink {
public:
    LiveLink(win32::Machine& machine, LiveWindow& window, const GuiOptions& options)
        : machine_(machine), window_(window), options_(options),
          bridge_(window.screenWidth(), window.screenHeight(), [&window] { return window.mouseLetterbox(); }) {
        win32::Hooks& hooks = machine_.hooks();
        // Every yield of the program: take in what the user did, show the screen.
        afterPump_ = hooks.afterPump.add([this] {
            drainEvents();
            pollStop();
            if (form_ != nullptr && form_->loaded()) form_->poll(machine_);
            showTitle();
            window_.presentThrottled(screen());
        });
        hooks.waitForInput = [this] { waitForEvents(); };
        hooks.messageBox = [this](std::u16string_view caption, std::u16string_view text, UINT style) {
            return showMessageBox(caption, text, style);
        };
    }

    ~LiveLink() {
        // The machine outlives this link by a little; leave it no way back in.
        win32::Hooks& hooks = machine_.hooks();
        hooks.afterPump.remove(afterPump_);
        hooks.waitForInput = nullptr;
        hooks.messageBox = nullptr;
    }
    LiveLink(const LiveLink&) = delete;
    LiveLink& operator=(const LiveLink&) = delete;

    void setForm(WatchedForm* form) {
        form_ = form;
        bridge_.setScreenSize(screen().width(), screen().height());
    }

    // The idle loop between yields: block for host events, then pump.
    void runUntilUnloaded(WatchedForm& form) {
        window_.present(screen());
        while (form.loaded()) {
            showTitle();
            // Between runs the page folder shows only pages: the files kept
            // for reuse during a run go.
            if (!form.running()) machine_.drives().releaseSpares();
            // Input fed in after a pump's dispatch (by its afterPump) still waits in the queue.
            if (machine_.input().empty() && !waitForEvents()) continue;
            win32::pumpMessages(machine_);
        }
    }

private:
    const win32::pixels::Surface& screen() { return win32::screenOf(machine_); }

    // The document's name, and during a run the page it is at.
    void showTitle() {
        std::optional<std::uint64_t> page;
        if (form_ != nullptr && form_->running()) page = runPage(*form_);
        window_.setTitle(windowTitle(options_.documentName, page, options_.plannedPages));
    }

    // Waits for at least one host event (or until a pending frame is due)
    // and feeds everything waiting in. True when an event came.
    bool waitForEvents() {
        const int timeout = window_.framePending() ? window_.millisecondsToNextFrame() : kIdleWaitMs;
        SDL_Event e;
        const bool got = SDL_WaitEventTimeout(&e, std::max(timeout, 1)) != 0;
        if (got) {
            handle(bridge_.feed(e));
            drainEvents();
        }
        pollStop();
        if (window_.framePending()) window_.presentThrottled(screen());
        return got;
    }

    void drainEvents() {
        SDL_Event e;
        while (SDL_PollEvent(&e) != 0) handle(bridge_.feed(e));
    }

    // A stop signal closes the window as its close box would.
    void pollStop() {
        if (stop::requested() == 0 || stopHandled_ || form_ == nullptr || !form_->loaded()) return;
        stopHandled_ = true;
        handle(InputBridge::Request::Close);
    }

    void handle(InputBridge::Request request) {
        switch (request) {
        case InputBridge::Request::None:
            break;
        case InputBridge::Request::Redraw:
            window_.present(screen());
            break;
        case InputBridge::Request::Close:
            if (modalDepth_ > 0) {
                // Answer the box first, as its own Escape key would; the close follows.
                keybd_event(VK_ESCAPE, 0, 0, 0);
                keybd_event(VK_ESCAPE, 0, KEYEVENTF_KEYUP, 0);
                closePending_ = true;
            } else {
                postClose();
            }
            break;
        }
    }

    void postClose() {
        if (form_ != nullptr && form_->loaded()) PostMessageW(form_->hWnd(), WM_CLOSE, 0, 0);
    }

    int showMessageBox(std::u16string_view caption, std::u16string_view text, UINT style) {
        if (options_.messages != nullptr) *options_.messages << messageLine(caption, text) << std::endl;
        // After a stop signal no one is waiting to answer; OK, as the headless run does.
        if (stop::requested() != 0) return IDOK;
        struct Depth {
            int& n;
            explicit Depth(int& d) : n(d) { ++n; }
            ~Depth() { --n; }
        };
        int answer = 0;
        {
            const Depth depth(modalDepth_);
            answer = win32::runMessageBoxDialog(machine_, caption, text, style);
        }
        if (modalDepth_ == 0 && closePending_) {
            closePending_ = false;
            postClose();
        }
        return answer;
    }

    win32::Machine& machine_;
    LiveWindow& window_;
    const GuiOptions& options_;
    InputBridge bridge_;
    win32::HookId afterPump_ = 0;  // this link's own; the document watch keeps its hook
    WatchedForm* form_ = nullptr;
    int modalDepth_ = 0;
    bool closePending_ = false;
    bool stopHandled_ = false;
};

}  // namespace

int runGui(const SessionConfig& config, LiveWindow& window, const GuiOptions& options) {
    win32::MachineScope scope;
    win32::Machine& machine = scope.machine();
    prepareMachine(machine, config);
    LiveLink link(machine, window, options);
    watchDocument(machine, config.document, std::cerr);

    int status = 0;
    std::int32_t lastPage = 0, lastWritten = 0;
    ClosedWindow closed = ClosedWindow::None;
    {
        WatchedForm form;
        fitScreen(machine, form);
        link.setForm(&form);
        try {
            form.Show();
            win32::pumpMessages(machine);
            link.runUntilUnloaded(form);
        } catch (const runtime::ProgramEnd& end) {
            status = end.exitCode;
            // Which file the ending error was about, and what the system said.
            if (!end.detail.empty()) std::fprintf(stderr, "folivex: %s\n", end.detail.c_str());
        }
        link.setForm(nullptr);
        lastPage = form.lastBookPage();
        lastWritten = form.lastPageIndex();
        closed = form.closedMidRun();
        if (options.atEnd) options.atEnd(machine, form);
        if (!options.screenPng.empty()) {
            if (const auto saved = saveScreen(win32::screenOf(machine), options.screenPng); !saved) {
                std::fprintf(stderr, "folivex: cannot write %s: %s\n", options.screenPng.c_str(),
                             saved.error().c_str());
                if (status == 0) status = 1;
            }
        }
    }
    if (closed == ClosedWindow::Notepad) dropPages(runPagesFolder(config), lastPage, lastWritten);
    // The latest run's pages, when there was one.
    if (options.report != nullptr && lastWritten != 0) {
        options.report->runs.push_back(RunMade{runPagesFolder(config).value_or(runMediaFolder(config)), lastPage});
        if (closed != ClosedWindow::None && status == 0 && stop::requested() == 0) options.report->closed = closed;
    }
    if (status == 0 && stop::requested() == 0 && closed != ClosedWindow::None) return kStoppedByClose;
    return stop::stoppedStatus(status, pagesMade(lastPage), config.outDir / "DCIM" / "100MEDIA", std::cerr);
}

}  // namespace host::gui
