// The Notepad stand-in: a program on the emulated machine that shows one
// document in a window and scrolls it with Page Down.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/notepad/EditControl.h"
#include "platform/notepad/NotepadSettings.h"
#include "platform/notepad/PageFooter.h"
#include "platform/notepad/TextFont.h"
#include "platform/notepad/TextRules.h"
#include "platform/notepad/engine/Document.h"
#include "platform/notepad/engine/GlyphWidths.h"
#include "platform/notepad/engine/TextLayout.h"
#include "platform/notepad/engine/TextView.h"
#include "platform/win32/kernel/ProgramTable.h"
#include "platform/win32/user/Frame.h"
#include "platform/win32/user/WindowClient.h"

namespace win32 {
class Machine;
}

namespace notepad {

class NotepadProgram : public win32::Program, public win32::WindowClient {
public:
    NotepadProgram(win32::Machine& machine, std::u16string path, int show, const Settings& settings);
    ~NotepadProgram() override;

    HWND hwnd() const { return hwnd_; }
    // The edit control: a child window of class "Edit" over the text area and its scroll bar.
    HWND edit() const { return edit_; }
    // Share of the document up to the last line in view.
    double progress() const;
    bool hasDocument() const { return view_ != nullptr; }
    const Document* document() const { return document_.get(); }
    const TextView* view() const { return view_.get(); }
    const PageGeometry& geometry() const { return geometry_; }
    // The page number the footer shows for the page in view ("k / N");
    // empty without page numbers.
    std::u16string footerNumber() const;
    // How often Page Down has moved the text.
    int pagesTurned() const { return pagesTurned_; }
    // Whether the page after the one in view is drawn already.
    bool nextPageDrawn() const { return view_ && next_ && next_->fromTop == view_->topOffset() && drawnTop_; }
    // How the document's file had changed when the text in view was last
    // drawn; nothing while it was as opened. Once changed, it stays so.
    const std::optional<FileChange>& documentChange() const { return documentChange_; }

    void paint(HDC dc, int width, int height) override;
    void paintDamage(HDC dc, int width, int height, const RECT& damage) override;
    void onKey(BYTE vk, bool down) override;
    void onMouse(win32::MouseButton button, int x, int y) override;
    void onClose() override;
    void onResize(int width, int height) override;

    // The text area in window coordinates: where a capture of the window
    // finds the text and nothing else.
    static RECT textArea(int width, int height);
    // Rows of the text area that a capture of a window this tall stores.
    static int storedRows(int height);
    static RECT scrollBar(int width, int height);
    // Where the edit control lies, in window coordinates: the sunken well.
    static RECT editArea(int width, int height);

private:
    void renderPage();
    void paintText(HDC dc, int width, int height);
    // Paper and the lines of `view` over the text area, whose top left
    // corner is at (left, top) in `dc`.
    void drawPage(HDC dc, const TextView& view, int left, int top);
    // The page after the one in view, laid out and drawn into the bitmap
    // kept for it, when nothing else is to be done (the machine waits).
    void prepareNextPage();
    void dropNextPage();

    win32::Machine& machine_;
    win32::FrameStyle frame_;
    Settings settings_;
    HWND hwnd_ = 0;
    EditControl editControl_;
    HWND edit_ = 0;
    HFONT font_ = 0;
    HFONT menuFont_ = 0;
    HFONT footerFont_ = 0;  // with page numbers shown
    std::optional<LineMetrics> footerLine_;
    std::optional<FooterPlace> footer_;
    HDC measureDC_ = 0;  // the text font selected, for measuring
    int pageWidth_ = 0, pageHeight_ = 0;
    LineMetrics line_;
    int storedRows_ = 1;
    PageGeometry geometry_;
    int pagesTurned_ = 0;
    std::unique_ptr<Document> document_;
    std::optional<FileChange> documentChange_;
    std::unique_ptr<TextRules> rules_;
    std::unique_ptr<GdiWidths> widths_;
    std::unique_ptr<TextLayout> layout_;
    std::unique_ptr<TextView> view_;
    // The page Page Down goes to from the view at `fromTop`: the view then,
    // none when Page Down would not move. Its text area is drawn in
    // nextDC_'s bitmap, which shows the page with the top `drawnTop_`.
    struct NextPage {
        std::uint64_t fromTop = 0;
        std::optional<TextView> view;
    };
    std::optional<NextPage> next_;
    HDC nextDC_ = 0;
    HBITMAP nextBitmap_ = 0;
    HGDIOBJ nextDCBitmap_ = 0;  // the one nextDC_ was made with
    std::optional<std::uint64_t> drawnTop_;
};

// Puts the Notepad stand-in into the machine's program table as "notepad".
void installNotepad(win32::Machine& machine, const Settings& settings = {});

// Upper-cased file name followed by " - Блокнот".
std::u16string titleFor(const std::u16string& path);

}  // namespace notepad
