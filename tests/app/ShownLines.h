// What Notepad showed for each page of a run: the text of the lines fully in
// view when the page was captured, read from the Notepad stand-in itself.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/Form1.h"
#include "host/HeadlessRun.h"
#include "platform/notepad/NotepadWindow.h"
#include "platform/win32/Machine.h"
#include "platform/win32/kernel/CodePage.h"
#include "platform/win32/kernel/ProgramTable.h"

namespace app_tests {

class ShownLines {
public:
    // Hooks into the run's yields. The view at a page's outline is what the
    // page holds: nothing moves the text between that yield and the copy,
    // and the next yield comes after the page is saved.
    void attach(host::HeadlessOptions& options) {
        options.onYield = [this](win32::Machine& m, app::Form1& form) {
            if (form.lastPageIndex() != seenPage_) {
                seenPage_ = form.lastPageIndex();
                pages.push_back(view_);
            }
            view_ = currentView(m);
        };
    }

    struct Page {
        std::uint64_t firstLine = 0;     // index of the top line among the document's lines
        std::vector<std::string> lines;  // the lines fully shown
        std::string footer;              // the page number in its footer, when page numbers are shown
        bool operator==(const Page&) const = default;
    };
    std::vector<Page> pages;

private:
    static Page currentView(win32::Machine& m) {
        for (const auto& p : m.programs().running()) {
            const auto* n = dynamic_cast<const notepad::NotepadProgram*>(p.get());
            if (n == nullptr || n->view() == nullptr) continue;
            Page page;
            page.firstLine = n->view()->firstVisibleLine();
            page.footer = win32::utf16ToUtf8(n->footerNumber());
            std::vector<std::string>& lines = page.lines;
            const auto& visible = n->view()->visibleLines();
            for (std::size_t i = 0; i < visible.size() && i < static_cast<std::size_t>(n->view()->linesPerPage());
                 ++i) {
                std::u16string text;
                for (const auto& run : visible[i].runs) text += run.text;
                lines.push_back(win32::utf16ToUtf8(text));
            }
            return page;
        }
        return {};
    }

    std::int32_t seenPage_ = 0;
    Page view_;
};

}  // namespace app_tests
