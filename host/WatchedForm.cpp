/*
 * At every yield of a run, poll() looks for a running Notepad program. The first time one seen
 * earlier has gone, it records that close, notes the last page index and posts WM_CLOSE to the
 * form. Form_Unload then finds the record already made, and it blames the program's own window
 * only when there is none. dropPages afterwards deletes page files by number.
 */
#include "host/WatchedForm.h"

#include <vector>

#include "host/EarlierPages.h"
#include "platform/notepad/NotepadWindow.h"
#include "platform/win32/Machine.h"
#include "platform/win32/kernel/ProgramTable.h"
#include "platform/win32/user32.h"

namespace host {

namespace {

bool notepadRunning(win32::Machine& m) {
    for (const auto& p : m.programs().running())
        if (dynamic_cast<const notepad::NotepadProgram*>(p.get()) != nullptr) return true;
    return false;
}

}  // namespace

void WatchedForm::poll(win32::Machine& machine) {
    if (!running()) {
        // A new run must see Notepad once before its absence counts as a close.
        notepadSeen_ = false;
        return;
    }
    if (closed_ != ClosedWindow::None) return;
    if (notepadRunning(machine)) {
        notepadSeen_ = true;
        return;
    }
    if (!notepadSeen_) return;
    // Every page written so far was shot before this yield, with Notepad up.
    closed_ = ClosedWindow::Notepad;
    lastWithNotepad_ = lastPageIndex();
    PostMessageW(hWnd(), WM_CLOSE, 0, 0);
}

std::int32_t WatchedForm::lastBookPage() const {
    return closed_ == ClosedWindow::Notepad ? lastWithNotepad_ : lastPageIndex();
}

void WatchedForm::Form_Unload(int& cancel) {
    if (running() && closed_ == ClosedWindow::None) closed_ = ClosedWindow::Program;
    app::Form1::Form_Unload(cancel);
}

void dropPages(const std::optional<std::filesystem::path>& folder, std::int32_t after, std::int32_t upTo) {
    namespace fs = std::filesystem;
    if (!folder || upTo <= after) return;
    // Paths are gathered first, so the folder does not change under the iterator.
    std::vector<fs::path> shot;
    std::error_code ec;
    for (fs::directory_iterator it(*folder, ec), end; !ec && it != end; it.increment(ec)) {
        const auto number = pageNumber(it->path().filename().string());
        std::error_code sec;
        // With `after` 5 and `upTo` 7, pages 6 and 7 go; a symbolic link is left alone.
        if (number && *number > after && *number <= upTo && it->symlink_status(sec).type() == fs::file_type::regular)
            shot.push_back(it->path());
    }
    for (const fs::path& page : shot) fs::remove(page, ec);
}

}  // namespace host
