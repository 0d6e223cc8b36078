#include "platform/win32/user/MessageBoxDialog.h"

#include <algorithm>
#include <functional>
#include <utility>

#include "platform/win32/Hooks.h"
#include "platform/win32/Machine.h"
#include "platform/win32/gdi32.h"
#include "platform/win32/user/Desktop.h"
#include "platform/win32/user/Frame.h"
#include "platform/win32/user/InputQueue.h"
#include "platform/win32/user/MessagePump.h"
#include "platform/win32/user32.h"

namespace win32 {

namespace {

constexpr int kMargin = 12;
constexpr int kIconSize = 32;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 23;
constexpr UINT kIconMask = 0x70;
constexpr COLORREF kIconYellow = RGB(255, 255, 0);
constexpr COLORREF kBlack = RGB(0, 0, 0);

FrameStyle boxFrame() {
    FrameStyle f;
    f.border = 3;
    f.captionHeight = 18;
    f.closeBox = true;
    return f;
}

HFONT makeFont(LONG weight) {
    LOGFONTW lf{};
    lf.lfHeight = -12;
    lf.lfWeight = weight;
    lf.lfCharSet = RUSSIAN_CHARSET;
    lf.lfQuality = ANTIALIASED_QUALITY;
    const char16_t face[] = u"DejaVu Sans";
    std::copy(std::begin(face), std::end(face), lf.lfFaceName);
    return CreateFontIndirectW(&lf);
}

bool hasIcon(UINT style) { return (style & kIconMask) == MB_ICONEXCLAMATION; }

bool inside(const RECT& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

RECT offset(RECT r, int dx, int dy) { return RECT{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy}; }

int extent(HDC dc, std::u16string_view s) {
    SIZE size{};
    GetTextExtentPoint32W(dc, s.data(), static_cast<int>(s.size()), &size);
    return size.cx;
}

// Greedy wrap at blanks; a word wider than the line is cut where it no longer fits.
std::vector<std::u16string> wrapText(HDC dc, std::u16string_view text, int maxWidth) {
    std::vector<std::u16string> lines;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = std::min(text.find(u'\n', start), text.size());
        std::u16string_view paragraph = text.substr(start, end - start);
        if (!paragraph.empty() && paragraph.back() == u'\r') paragraph.remove_suffix(1);
        std::u16string line;
        std::size_t pos = 0;
        while (pos < paragraph.size()) {
            if (paragraph[pos] == u' ') {
                ++pos;
                continue;
            }
            const std::size_t wordEnd = std::min(paragraph.find(u' ', pos), paragraph.size());
            std::u16string word(paragraph.substr(pos, wordEnd - pos));
            pos = wordEnd;
            std::u16string candidate = line.empty() ? word : line + u' ' + word;
            if (extent(dc, candidate) <= maxWidth) {
                line = std::move(candidate);
                continue;
            }
            if (!line.empty()) lines.push_back(std::move(line));
            line.clear();
            while (word.size() > 1 && extent(dc, word) > maxWidth) {
                int fit = 0;
                SIZE size{};
                GetTextExtentExPointW(dc, word.c_str(), static_cast<int>(word.size()), maxWidth, &fit, nullptr, &size);
                const std::size_t cut =
                    static_cast<std::size_t>(std::clamp<int>(fit, 1, static_cast<int>(word.size())));
                lines.push_back(word.substr(0, cut));
                word.erase(0, cut);
            }
            line = std::move(word);
        }
        lines.push_back(std::move(line));
        if (end >= text.size()) break;
        start = end + 1;
    }
    return lines;
}

// A yellow warning triangle with a black edge and a black "!", drawn in rows.
void drawExclamation(HDC dc, const RECT& box) {
    constexpr int kRows = 30;
    const int cx = box.left + kIconSize / 2;
    const int top = box.top + 1;
    for (int r = 0; r < kRows; ++r) {
        const int half = r * (kIconSize / 2 - 1) / (kRows - 1);
        const int y = top + r;
        fillSolid(dc, RECT{cx - half - 1, y, cx + half + 2, y + 1}, kBlack);
        if (r > 0 && r < kRows - 1) fillSolid(dc, RECT{cx - half, y, cx + half + 1, y + 1}, kIconYellow);
    }
    fillSolid(dc, RECT{cx - 1, top + 9, cx + 2, top + 21}, kBlack);
    fillSolid(dc, RECT{cx - 1, top + 23, cx + 2, top + 26}, kBlack);
}

class MessageBoxWindow : public WindowClient {
public:
    MessageBoxWindow(Machine& machine, std::u16string caption, MessageBoxLayout layout, bool icon)
        : machine_(machine), caption_(std::move(caption)), layout_(std::move(layout)), icon_(icon),
          font_(makeFont(FW_NORMAL)) {
        Desktop& desk = machine_.desktop();
        hwnd_ = desk.create(caption_, layout_.window, this);
        desk.raise(hwnd_, true);
        desk.activate(hwnd_);
        desk.show(hwnd_, true);
    }
    ~MessageBoxWindow() override {
        close();
        if (font_ != 0) DeleteObject(font_);
    }
    MessageBoxWindow(const MessageBoxWindow&) = delete;
    MessageBoxWindow& operator=(const MessageBoxWindow&) = delete;

    bool done() const { return answered_ || machine_.desktop().get(hwnd_) == nullptr; }

    void close() {
        if (hwnd_ != 0) machine_.desktop().destroy(hwnd_);
        hwnd_ = 0;
    }

    // What the modal loop lets through: the box's own clicks, and keys while it has the focus.
    bool accepts(const InputEvent& e) const {
        switch (e.type) {
        case InputEvent::Type::Key:
            return machine_.desktop().focus() == hwnd_;
        case InputEvent::Type::Mouse: {
            const RECT& r = layout_.window;
            const bool over = inside(r, e.x, e.y) && machine_.desktop().windowAt(e.x, e.y) == hwnd_;
            if (e.mouseFlags & MOUSEEVENTF_LEFTDOWN) return over;
            return over || machine_.input().capture == hwnd_;
        }
        case InputEvent::Type::Close:
            return true;
        }
        return false;
    }

    void paint(HDC dc, int width, int height) override {
        FrameStyle frame = boxFrame();
        frame.active = GetForegroundWindow() == hwnd_;
        paintFrame(dc, width, height, caption_, frame);
        if (icon_) drawExclamation(dc, layout_.icon);
        const HGDIOBJ oldFont = font_ != 0 ? SelectObject(dc, font_) : 0;
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, kBlack);
        for (std::size_t i = 0; i < layout_.lines.size(); ++i) {
            const std::u16string& line = layout_.lines[i];
            TextOutW(dc, layout_.text.left, layout_.text.top + static_cast<int>(i) * layout_.lineHeight, line.c_str(),
                     static_cast<int>(line.size()));
        }
        paintButton(dc);
        if (oldFont != 0) SelectObject(dc, oldFont);
    }

    void onKey(BYTE vk, bool down) override {
        if ((vk == VK_RETURN || vk == VK_ESCAPE) && down) answered_ = true;
        if (vk == VK_SPACE) {
            // Space works as a button does: pressed on the way down, answered on the way up.
            if (down) {
                setPressed(true);
            } else if (pressed_) {
                setPressed(false);
                answered_ = true;
            }
        }
    }

    void onMouse(MouseButton button, int x, int y) override {
        const RECT closeBox = frameCloseBox(layout_.window.right - layout_.window.left, boxFrame());
        if (button == MouseButton::LeftDown) {
            if (inside(layout_.button, x, y)) setPressed(true);
            closePressed_ = inside(closeBox, x, y);
        } else if (button == MouseButton::LeftUp) {
            if (pressed_ && inside(layout_.button, x, y)) answered_ = true;
            if (closePressed_ && inside(closeBox, x, y)) answered_ = true;
            setPressed(false);
            closePressed_ = false;
        }
    }

    void onClose() override { answered_ = true; }

private:
    void setPressed(bool pressed) {
        if (pressed_ == pressed) return;
        pressed_ = pressed;
        machine_.desktop().invalidate(hwnd_, layout_.button);
    }

    void paintButton(HDC dc) {
        RECT b = layout_.button;
        fillSolid(dc, b, kFaceColour);
        // The default button: a black frame around the raised edge.
        const RECT frame[] = {{b.left, b.top, b.right, b.top + 1},
                              {b.left, b.bottom - 1, b.right, b.bottom},
                              {b.left, b.top, b.left + 1, b.bottom},
                              {b.right - 1, b.top, b.right, b.bottom}};
        for (const RECT& r : frame) fillSolid(dc, r, kBlack);
        const RECT edge{b.left + 1, b.top + 1, b.right - 1, b.bottom - 1};
        if (pressed_) {
            drawEdge(dc, edge, false, 1);
            b = offset(b, 1, 1);
        } else {
            drawEdge(dc, edge, true, 2);
        }
        const std::u16string_view label = u"OK";
        SIZE size{};
        GetTextExtentPoint32W(dc, label.data(), static_cast<int>(label.size()), &size);
        TextOutW(dc, b.left + (b.right - b.left - size.cx) / 2, b.top + (b.bottom - b.top - size.cy) / 2, label.data(),
                 static_cast<int>(label.size()));
    }

    Machine& machine_;
    std::u16string caption_;
    MessageBoxLayout layout_;
    bool icon_;
    HFONT font_;
    HWND hwnd_ = 0;
    bool pressed_ = false;
    bool closePressed_ = false;
    bool answered_ = false;
};

// Puts the queue's filter in place for the modal loop and gives the old one back.
class FilterScope {
public:
    FilterScope(InputQueue& queue, std::function<bool(const InputEvent&)> filter)
        : queue_(queue), previous_(std::exchange(queue.filter, std::move(filter))) {}
    ~FilterScope() { queue_.filter = std::move(previous_); }
    FilterScope(const FilterScope&) = delete;
    FilterScope& operator=(const FilterScope&) = delete;

private:
    InputQueue& queue_;
    std::function<bool(const InputEvent&)> previous_;
};

}  // namespace

MessageBoxLayout layoutMessageBox(std::u16string_view caption, std::u16string_view text, UINT style) {
    MessageBoxLayout l;
    const HDC dc = CreateCompatibleDC(0);
    const HFONT bodyFont = makeFont(FW_NORMAL);
    const HFONT captionFont = makeFont(FW_BOLD);
    const HGDIOBJ old = SelectObject(dc, captionFont);
    const int captionWidth = extent(dc, caption);
    SelectObject(dc, bodyFont);
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    l.lineHeight = std::max<int>(tm.tmHeight, 1);
    l.lines = wrapText(dc, text, kMessageBoxTextWidth);
    int textWidth = 0;
    for (const auto& line : l.lines) textWidth = std::max(textWidth, extent(dc, line));
    SelectObject(dc, old);
    DeleteObject(captionFont);
    DeleteObject(bodyFont);
    DeleteDC(dc);

    const bool icon = hasIcon(style);
    const int textLeft = kMargin + (icon ? kIconSize + kMargin : 0);
    const int textHeight = static_cast<int>(l.lines.size()) * l.lineHeight;
    const int contentHeight = std::max(textHeight, icon ? kIconSize : 0);
    const FrameStyle frame = boxFrame();
    // Room for the caption's text, the close box and a little air.
    const int captionRoom = captionWidth + 3 + frame.captionHeight + 12;
    const int clientWidth = std::max({textLeft + textWidth + kMargin, kButtonWidth + 2 * kMargin, captionRoom});
    const int clientHeight = kMargin + contentHeight + kMargin + kButtonHeight + kMargin;
    const int width = clientWidth + 2 * frame.border;
    const int height = clientHeight + 2 * frame.border + frame.captionHeight;

    l.client = frameClientRect(width, height, frame);
    const int cx = l.client.left;
    const int cy = l.client.top;
    if (icon) {
        const int top = cy + kMargin + (contentHeight - kIconSize) / 2;
        l.icon = RECT{cx + kMargin, top, cx + kMargin + kIconSize, top + kIconSize};
    }
    const int textTop = cy + kMargin + (contentHeight - textHeight) / 2;
    l.text = RECT{cx + textLeft, textTop, cx + textLeft + textWidth, textTop + textHeight};
    const int buttonLeft = cx + (clientWidth - kButtonWidth) / 2;
    const int buttonTop = cy + kMargin + contentHeight + kMargin;
    l.button = RECT{buttonLeft, buttonTop, buttonLeft + kButtonWidth, buttonTop + kButtonHeight};
    // Centred on the screen, whatever size the machine's screen has.
    Machine* machine = Machine::current();
    const int screenWidth = machine != nullptr ? machine->desktop().screen().width() : Desktop::kScreenWidth;
    const int screenHeight = machine != nullptr ? machine->desktop().screen().height() : Desktop::kScreenHeight;
    const int left = (screenWidth - width) / 2;
    const int top = (screenHeight - height) / 2;
    l.window = RECT{left, top, left + width, top + height};
    return l;
}

int runMessageBoxDialog(Machine& machine, std::u16string_view caption, std::u16string_view text, UINT style) {
    Desktop& desk = machine.desktop();
    const HWND previous = desk.active();
    {
        MessageBoxWindow box(machine, std::u16string(caption), layoutMessageBox(caption, text, style), hasIcon(style));
        InputQueue& queue = machine.input();
        const FilterScope modal(queue, [&box](const InputEvent& e) { return box.accepts(e); });
        for (;;) {
            pumpMessages(machine);
            if (box.done()) break;
            // Nobody is there to answer: OK, as a box without a front end gets.
            if (!machine.hooks().waitForInput) break;
            if (queue.empty()) machine.hooks().waitForInput();
        }
    }
    if (const Window* w = desk.get(previous); w != nullptr && w->visible) desk.activate(previous);
    desk.paintPending();
    return IDOK;
}

}  // namespace win32
