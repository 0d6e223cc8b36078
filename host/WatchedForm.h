// Form1 as the front ends run it, telling whether a run was cut short by a
// close: of the program's window, or of Notepad's. The run cannot go on
// without Notepad, so a Notepad closed in the middle of a run closes the
// program's window as well, and the pages shot after it (Notepad gone)
// are not counted as the book's.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

#include "app/Form1.h"
#include "host/RunReport.h"

namespace win32 {
class Machine;
}

namespace host {

class WatchedForm : public app::Form1 {
public:
    // At every yield of the program.
    void poll(win32::Machine& machine);

    ClosedWindow closedMidRun() const { return closed_; }
    // The last page file of the book the run made: after a Notepad close,
    // the last one written while Notepad still showed the book.
    std::int32_t lastBookPage() const;

    void Form_Unload(int& cancel) override;

private:
    ClosedWindow closed_ = ClosedWindow::None;
    bool notepadSeen_ = false;
    std::int32_t lastWithNotepad_ = 0;
};

// Removes the regular page files numbered after `after` up to `upTo` from
// `folder`, in whatever letter case they are spelled: the pages a run shot
// after Notepad was gone.
void dropPages(const std::optional<std::filesystem::path>& folder, std::int32_t after, std::int32_t upTo);

}  // namespace host
