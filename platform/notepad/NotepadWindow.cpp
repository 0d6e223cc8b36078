/*
 * Shows one document in a window: the constructor opens the file, makes the fonts and windows and
 * calls onResize, which builds the layout and the view on it. Keys move the view, renderPage marks
 * the text area as changed, and the text is drawn when the window paints. After a paint,
 * prepareNextPage lays out the following page and draws it into a bitmap while the machine waits,
 * so that Page Down can take over that view and paintText only copies pixels. next_ and drawnTop_
 * hold offsets of the view's top line and are used only while they match it; onResize drops both.
 */
#include "platform/notepad/NotepadWindow.h"

#include "platform/notepad/TextFont.h"

#include <algorithm>
#include <array>
#include <unordered_map>

#include "platform/notepad/NotepadFaults.h"
#include "platform/notepad/PageFooter.h"
#include "platform/win32/Machine.h"
#include "platform/win32/files/DriveTable.h"
#include "platform/win32/gdi32.h"
#include "platform/win32/kernel/CodePage.h"
#include "platform/win32/kernel/WorkAhead.h"
#include "platform/win32/user32.h"

namespace notepad {

namespace {

constexpr char16_t kTitleSuffix[] = u" - Блокнот";
constexpr char16_t kUntitled[] = u"Безымянный";
constexpr char16_t kAppName[] = u"Блокнот";
constexpr char16_t kMenu[] = u"Файл   Правка   Формат   Вид   Справка";
constexpr RECT kDefaultRect{120, 90, 120 + 520, 90 + 400};
constexpr COLORREF kPaper = RGB(255, 255, 255);
constexpr COLORREF kInk = RGB(0, 0, 0);
constexpr int kCaption = 22;
constexpr int kMenuTop = 26;
// Both the bar's width and the height of its two arrow boxes.
constexpr int kScrollWidth = 18;

// The document's path out of the program's arguments: blanks at both ends go first, then one pair
// of quotes, so blanks inside the quotes stay. A single quote mark is left alone, which is why two
// characters are needed.
std::u16string trimmed(std::u16string_view s) {
    std::size_t b = 0, e = s.size();
    while (b < e && (s[b] == u' ' || s[b] == u'\t')) ++b;
    while (e > b && (s[e - 1] == u' ' || s[e - 1] == u'\t')) --e;
    std::u16string out(s.substr(b, e - b));
    if (out.size() >= 2 && out.front() == u'"' && out.back() == u'"') out = out.substr(1, out.size() - 2);
    return out;
}

}  // namespace

// Both kinds of slash end a folder name; a path without one is taken whole. The suffix is added
// after the folding, so it keeps its own case.
std::u16string titleFor(const std::u16string& path) {
    const std::size_t slash = path.find_last_of(u"\\/");
    std::u16string name = slash == std::u16string::npos ? path : path.substr(slash + 1);
    for (auto& c : name) c = win32::foldCase(c);
    return name + kTitleSuffix;
}

// The 24 columns at the right hold the 18 of the scroll bar and 6 of edge. A window of 520 by 400
// gives {5, 50, 496, 396}: 491 columns and 346 rows.
RECT NotepadProgram::textArea(int width, int height) { return RECT{5, 50, width - 24, height - 4}; }

// The width plays no part, so 0 is passed. A window 400 high stores 346 - 4 = 342 rows; one too
// low for any still gives 1, so that the page layout has a row to work with.
int NotepadProgram::storedRows(int height) {
    // The capture takes the text area and keeps all but its last four rows.
    const RECT area = textArea(0, height);
    return std::max<int>(area.bottom - area.top - 4, 1);
}

// Takes its right and bottom edges from scrollBar, so the control covers the bar too: {4, 46, 514,
// 396} at 520 by 400.
RECT NotepadProgram::editArea(int width, int height) {
    const RECT bar = scrollBar(width, height);
    return RECT{4, 46, bar.right, bar.bottom};
}

// The order matters: the document and its rules, the fonts and the measuring DC must be there
// before onResize wraps the text, and both windows before it moves the edit control. A file that
// cannot be opened gives a message and then an untitled window without a view; an empty path gives
// that window without the message.
NotepadProgram::NotepadProgram(win32::Machine& machine, std::u16string path, int show, const Settings& settings)
    : machine_(machine), settings_(settings), editControl_([this] { return view_.get(); }, [this] { renderPage(); }) {
    frame_.border = 4;
    frame_.captionHeight = kCaption;
    frame_.minMaxBoxes = true;

    std::u16string title = std::u16string(kUntitled) + kTitleSuffix;
    if (!path.empty()) {
        const auto resolved = machine.drives().resolve(path);
        if (resolved && resolved->exists) {
            // A drive entry may show only a part of its file (one volume of a long book).
            const std::uint64_t begin = resolved->range ? resolved->range->begin : 0;
            std::optional<std::uint64_t> end;
            if (resolved->range) end = resolved->range->end;
            // Notepad says only that it cannot find the file, whatever the reason.
            if (auto opened = Document::open(resolved->host, begin, end, settings_.encoding))
                document_ = std::make_unique<Document>(std::move(*opened));
        }
        if (document_) {
            title = titleFor(path);
            // Hyphenation patterns that cannot be loaded leave words whole; the host tells so before a run.
            rules_ = std::make_unique<TextRules>(*document_, settings_);
        } else {
            const std::u16string text = u"Не удается найти файл " + path + u".";
            MessageBoxW(0, text.c_str(), kAppName, MB_ICONEXCLAMATION);
        }
    }

    // The file is added before makeTextFont asks for the family, which may exist nowhere else;
    // FR_PRIVATE keeps it to this process.
    if (!settings_.fontFile.empty()) {
        const std::string file = machine.codePage().toAnsi(settings_.fontFile);
        AddFontResourceExA(file.c_str(), FR_PRIVATE, nullptr);
    }
    font_ = makeTextFont(settings_.font, settings_.pixelSize);
    menuFont_ = makeTextFont("DejaVu Sans", 12);
    measureDC_ = CreateCompatibleDC(0);
    // widths_ and tabWidth measure through this DC, so the text font has to stay selected in it as
    // long as the layout is in use.
    SelectObject(measureDC_, font_);
    line_ = lineMetrics(font_);
    // Without page numbers footerLine_ stays empty, and pageLayoutFor then leaves every stored row
    // to the text.
    if (settings_.pageNumbers.shown) {
        footerFont_ = makeTextFont(settings_.font, footerPixels(settings_.pixelSize));
        footerLine_ = lineMetrics(footerFont_);
    }
    widths_ = std::make_unique<GdiWidths>(measureDC_);

    const int width = kDefaultRect.right - kDefaultRect.left;
    const int height = kDefaultRect.bottom - kDefaultRect.top;
    hwnd_ = CreateWindowExW(0, u"Notepad", title.c_str(), 0, kDefaultRect.left, kDefaultRect.top, width, height, 0, 0,
                            0, static_cast<win32::WindowClient*>(this));
    const RECT edit = editArea(width, height);
    edit_ = CreateWindowExW(0, u"Edit", nullptr, WS_CHILD | WS_VISIBLE, edit.left, edit.top, edit.right - edit.left,
                            edit.bottom - edit.top, hwnd_, 0, 0, static_cast<win32::WindowClient*>(&editControl_));
    onResize(width, height);
    if (show != SW_HIDE) ShowWindow(hwnd_, show);
}

// Waiting work goes first, because its callback holds this object. The measuring DC is deleted
// before font_, which is still selected in it: GDI does not delete an object that a DC holds.
NotepadProgram::~NotepadProgram() {
    machine_.workAhead().dropWaiting(this);
    dropNextPage();
    if (hwnd_ != 0) DestroyWindow(hwnd_);
    if (measureDC_ != 0) DeleteDC(measureDC_);
    if (font_ != 0) DeleteObject(font_);
    if (menuFont_ != 0) DeleteObject(menuFont_);
    if (footerFont_ != 0) DeleteObject(footerFont_);
}

// The view's index is added to the first page's number: first 101, index 4 and total 300 give "105
// / 300".
std::u16string NotepadProgram::footerNumber() const {
    if (!footer_ || !view_) return {};
    return pageNumberText(settings_.pageNumbers.first + view_->pageIndex(), settings_.pageNumbers.total);
}

double NotepadProgram::progress() const { return view_ ? view_->progress() : 1.0; }

void NotepadProgram::onResize(int width, int height) {
    const RECT edit = editArea(width, height);
    SetWindowPos(edit_, 0, edit.left, edit.top, edit.right - edit.left, edit.bottom - edit.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    const RECT area = textArea(width, height);
    pageWidth_ = std::max<int>(area.right - area.left, 1);
    pageHeight_ = std::max<int>(area.bottom - area.top, 1);
    storedRows_ = storedRows(height);
    const PageLayout layout = pageLayoutFor(storedRows_, line_, footerLine_);
    geometry_ = layout.text;
    footer_ = layout.footer;

    // The page made ahead was wrapped for the old width, and its bitmap has the old size.
    dropNextPage();
    if (document_) {
        // Re-wrap at the new width, keeping the top line where it was.
        const std::uint64_t top = view_ ? view_->topOffset() : document_->textBegin();
        const int wrap = std::max(pageWidth_ - kLeftMargin - kRightMargin, 1);
        // The view refers to the layout, so it goes before the layout is replaced; its top offset
        // was read above.
        view_.reset();
        layout_ = std::make_unique<TextLayout>(*document_, *widths_, wrap, tabWidth(measureDC_), rules_->layoutRules());
        view_ = std::make_unique<TextView>(*layout_, geometry_.linesPerPage);
        if (top != document_->textBegin()) view_->scrollTo(top);
    }
    renderPage();
}

void NotepadProgram::renderPage() {
    // The text is drawn when the window paints (paintText): a new page marks
    // only the text area and its scroll bar for it.
    // Once per new page, after its text was read: whether the file changed
    // under it (what was read may then be zeros or another text).
    if (document_ && !documentChange_) documentChange_ = document_->change();
    if (RECT whole{}; GetClientRect(hwnd_, &whole)) {
        const RECT area = textArea(whole.right, whole.bottom);
        const RECT bar = scrollBar(whole.right, whole.bottom);
        // From the scroll bar's top, two rows above the text, to the bar's right edge, so one
        // rectangle covers both: {5, 48, 514, 396} at 520 by 400. Frame and menu stay as they are.
        const RECT changed{area.left, bar.top, bar.right, area.bottom};
        InvalidateRect(hwnd_, &changed, FALSE);
    }
}

void NotepadProgram::paint(HDC dc, int width, int height) {
    frame_.active = GetForegroundWindow() == hwnd_;
    // One more than the length, for the terminating zero that GetWindowTextW writes; the resize
    // below cuts the string to what was copied.
    std::u16string title(static_cast<std::size_t>(GetWindowTextLengthW(hwnd_)) + 1, u'\0');
    title.resize(static_cast<std::size_t>(GetWindowTextW(hwnd_, title.data(), static_cast<int>(title.size()))));
    win32::paintFrame(dc, width, height, title, frame_);

    // Menu bar.
    const HGDIOBJ old = SelectObject(dc, menuFont_);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, kInk);
    TextOutW(dc, 10, kMenuTop + 3, kMenu, static_cast<int>(std::char_traits<char16_t>::length(kMenu)));
    SelectObject(dc, old);

    // The sunken well around the text area, with the edit control's margin rows.
    const RECT area = textArea(width, height);
    win32::fillSolid(dc, RECT{4, 46, width - 6, 48}, win32::kShadowColour);
    win32::fillSolid(dc, RECT{4, 46, 5, height - 4}, win32::kShadowColour);
    win32::fillSolid(dc, RECT{5, 48, area.right, area.top}, kPaper);
    win32::fillSolid(dc, RECT{area.right + kScrollWidth, 46, width - 4, height - 4}, win32::kFaceColour);
    paintText(dc, width, height);
}

void NotepadProgram::paintDamage(HDC dc, int width, int height, const RECT& /*damage*/) {
    // Between whole repaints only the text and its scroll bar change.
    paintText(dc, width, height);
}

// Serves the window and the bitmap of the next page alike, so that a copied page looks the same as
// one drawn directly. It reads the font, geometry and footer members, which have to belong to the
// same layout as the view.
void NotepadProgram::drawPage(HDC dc, const TextView& view, int left, int top) {
    // Paper, then the text, kept inside the page.
    const RECT page{left, top, left + pageWidth_, top + pageHeight_};
    win32::fillSolid(dc, page, kPaper);
    const HGDIOBJ oldFont = SelectObject(dc, font_);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, kInk);
    auto draw = [&](const VisualLine& line, int y, const RECT& clip) {
        for (const Run& run : line.runs)
            ExtTextOutW(dc, page.left + kLeftMargin + run.x, page.top + y, ETO_CLIPPED, &clip, run.text.c_str(),
                        static_cast<UINT>(run.text.size()), nullptr);
    };
    const auto& lines = view.visibleLines();
    // The view can list one line more than fits whole; that one is drawn separately, ahead of the
    // others.
    const std::size_t whole = std::min<std::size_t>(lines.size(), static_cast<std::size_t>(view.linesPerPage()));
    // The line shown in part lies below the stored rows: only its part
    // there is drawn, so that its accents never reach up into them. Below a
    // footer there is none.
    if (lines.size() > whole && !footer_) {
        const RECT below{page.left, page.top + std::min(storedRows_, pageHeight_), page.right, page.bottom};
        draw(lines[whole], geometry_.topMargin + static_cast<int>(whole) * geometry_.pitch, below);
    }
    for (std::size_t i = 0; i < whole; ++i)
        draw(lines[i], geometry_.topMargin + static_cast<int>(i) * geometry_.pitch, page);
    // A page without a chapter of its own shows the one in force at the document's start, as when
    // a volume begins in the middle of a chapter.
    if (footer_) {
        SelectObject(dc, footerFont_);
        const PageNumbers& numbers = settings_.pageNumbers;
        drawFooter(dc, page, *footer_, pageNumberText(numbers.first + view.pageIndex(), numbers.total),
                   view.chapter().empty() ? numbers.chapter : view.chapter());
    }
    SelectObject(dc, oldFont);
}

void NotepadProgram::paintText(HDC dc, int width, int height) {
    // The text straight into the window, or the page drawn ahead copied there.
    const RECT area = textArea(width, height);
    // An empty drawnTop_ equals no offset, so the bitmap is used only when it shows this very
    // page, as after a Page Down onto the page made ahead.
    if (view_ && drawnTop_ == view_->topOffset()) {
        BitBlt(dc, area.left, area.top, pageWidth_, pageHeight_, nextDC_, 0, 0, SRCCOPY);
    } else if (view_) {
        drawPage(dc, *view_, area.left, area.top);
    } else {
        win32::fillSolid(dc, RECT{area.left, area.top, area.left + pageWidth_, area.top + pageHeight_}, kPaper);
    }
    // The next page is made ready while the machine has time.
    if (view_ && !(next_ && next_->fromTop == view_->topOffset()))
        machine_.workAhead().whileWaiting(this, [this] { prepareNextPage(); });

    // Vertical scroll bar with its thumb at the reading position.
    const RECT bar = scrollBar(width, height);
    win32::fillSolid(dc, bar, RGB(224, 224, 224));
    // What is left for the thumb's top to move in, without the two arrow boxes and the thumb's own
    // 20 rows. In a window 400 high it is 348 - 36 - 20 = 292: halfway through the document the
    // thumb starts at 48 + 18 + 146 = 212, and at the end it just touches the lower arrow box.
    const int track = std::max<int>(bar.bottom - bar.top - 2 * kScrollWidth - 20, 1);
    const int thumbTop = bar.top + kScrollWidth + static_cast<int>(track * std::clamp(progress(), 0.0, 1.0));
    const RECT up{bar.left, bar.top, bar.right, bar.top + kScrollWidth};
    const RECT down{bar.left, bar.bottom - kScrollWidth, bar.right, bar.bottom};
    const RECT thumb{bar.left, thumbTop, bar.right, thumbTop + 20};
    for (const RECT& r : {up, down, thumb}) {
        win32::fillSolid(dc, r, win32::kFaceColour);
        win32::drawEdge(dc, r, true, 2);
    }
}

RECT NotepadProgram::scrollBar(int width, int height) {
    const RECT area = textArea(width, height);
    return RECT{area.right, 48, area.right + kScrollWidth, height - 4};
}

// Key releases and a window without a document are passed over before the fault switch, so they do
// not use up its count.
void NotepadProgram::onKey(BYTE vk, bool down) {
    if (!down || !view_) return;
    bool moved = false;
    switch (vk) {
    case VK_NEXT:
        if (faultsOf(machine_).dropPageDown()) return;
        if (next_ && next_->fromTop == view_->topOffset()) {
            // Laid out ahead, from the very lines in view.
            moved = next_->view.has_value();
            if (moved) view_ = std::make_unique<TextView>(std::move(*next_->view));
            // Only the view is used up here: drawnTop_ stays, and the repaint finds the bitmap by
            // it.
            next_.reset();
        } else {
            moved = view_->pageDown();
        }
        if (moved) ++pagesTurned_;
        break;
    case VK_DOWN:
        moved = view_->lineDown();
        break;
    case VK_HOME:
        view_->scrollTo(document_->textBegin());
        moved = true;
        break;
    default:
        break;
    }
    if (moved) renderPage();
}

// Runs some time after paintText asked for it, so it checks again whether there is a view and
// whether its next page is still to be made.
void NotepadProgram::prepareNextPage() {
    if (!view_ || (next_ && next_->fromTop == view_->topOffset())) return;
    next_.reset();
    // The bitmap is about to be drawn over; until that is done a repaint has to draw the page
    // itself.
    drawnTop_.reset();
    // Pages down on a copy, so the view on screen does not move.
    NextPage& next = next_.emplace(NextPage{view_->topOffset(), *view_});
    // At the document's end next_ stays, with its offset but no view: onKey then knows that Page
    // Down moves nothing, and paintText does not ask for this page again.
    if (!next.view->pageDown()) {
        next.view.reset();
        return;
    }
    // The DC and bitmap are made once and used again for later pages until dropNextPage. The
    // bitmap is made from the screen's DC, since a new memory DC would give a monochrome one.
    if (nextDC_ == 0) {
        const HDC screen = GetDC(0);
        nextBitmap_ = CreateCompatibleBitmap(screen, pageWidth_, pageHeight_);
        ReleaseDC(0, screen);
        nextDC_ = nextBitmap_ != 0 ? CreateCompatibleDC(0) : 0;
        if (nextDC_ == 0) {
            // This also ends the life of `next`, so nothing may use it afterwards. Page Down then
            // lays out its page itself.
            dropNextPage();
            return;
        }
        nextDCBitmap_ = SelectObject(nextDC_, nextBitmap_);
    }
    drawPage(nextDC_, *next.view, 0, 0);
    drawnTop_ = next.view->topOffset();
}

// Also copes with a half-made or absent pair of DC and bitmap. The DC gets its first bitmap back
// before it is deleted, so that nextBitmap_ is selected nowhere when its turn comes; the zeros let
// a second call do nothing.
void NotepadProgram::dropNextPage() {
    next_.reset();
    drawnTop_.reset();
    if (nextDC_ != 0) {
        SelectObject(nextDC_, nextDCBitmap_);
        DeleteDC(nextDC_);
    }
    if (nextBitmap_ != 0) DeleteObject(nextBitmap_);
    nextDC_ = 0;
    nextBitmap_ = 0;
    nextDCBitmap_ = 0;
}

// Only the close box reacts, and on the button's release inside it; its right and bottom edges are
// outside.
void NotepadProgram::onMouse(win32::MouseButton button, int x, int y) {
    if (button != win32::MouseButton::LeftUp) return;
    RECT whole{};
    GetClientRect(hwnd_, &whole);
    const int width = whole.right;
    const RECT box = win32::frameCloseBox(width, frame_);
    if (x >= box.left && x < box.right && y >= box.top && y < box.bottom) onClose();
}

void NotepadProgram::onClose() {
    // The program ends with its window.
    machine_.programs().quit(this);
}

NotepadFaults& faultsOf(win32::Machine& machine) { return machine.slot<NotepadFaults>(); }

// The settings are copied into the callback, so the caller's need not outlive this call, and each
// start of the program gets the same ones.
void installNotepad(win32::Machine& machine, const Settings& settings) {
    machine.programs().add(u"notepad", [settings](win32::Machine& m, std::u16string_view arguments, int show) {
        return std::make_unique<NotepadProgram>(m, trimmed(arguments), show, settings);
    });
}

}  // namespace notepad
