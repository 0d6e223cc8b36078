/*
 * Computes a message box from the text outwards: it measures caption and wrapped lines in a
 * temporary memory DC, adds margins, icon and button to get the client size, adds the frame to get
 * the window size, then places the parts and centres the window. MessageBoxWindow draws with the
 * same body font and frame style, so a change to either must go through the shared functions here
 * or the measurements stop matching the picture.
 */
#include "platform/win32/user/MessageBoxLayout.h"

#include <algorithm>
#include <iterator>

#include "platform/win32/Machine.h"
#include "platform/win32/gdi32.h"
#include "platform/win32/user/Desktop.h"
#include "platform/win32/user/TextWrap.h"
#include "platform/win32/user32.h"

namespace win32 {

namespace {

constexpr int kMargin = 12;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 23;
constexpr UINT kIconMask = 0x70;

}  // namespace

FrameStyle messageBoxFrame() {
    FrameStyle f;
    f.border = 3;
    f.captionHeight = 18;
    f.closeBox = true;
    return f;
}

HFONT createMessageBoxFont(LONG weight) {
    LOGFONTW lf{};
    lf.lfHeight = -12;
    lf.lfWeight = weight;
    lf.lfCharSet = RUSSIAN_CHARSET;
    lf.lfQuality = ANTIALIASED_QUALITY;
    const char16_t face[] = u"DejaVu Sans";
    // std::end lies past the terminating zero, so that is copied too.
    std::copy(std::begin(face), std::end(face), lf.lfFaceName);
    return CreateFontIndirectW(&lf);
}

// The icon is a value within the masked bits, not a flag of its own: 0x30 shares bits with 0x10
// and 0x20, so testing single bits would also match those styles.
bool messageBoxHasIcon(UINT style) { return (style & kIconMask) == MB_ICONEXCLAMATION; }

MessageBoxLayout layoutMessageBox(std::u16string_view caption, std::u16string_view text, UINT style) {
    MessageBoxLayout l;
    const HDC dc = CreateCompatibleDC(0);
    const HFONT bodyFont = createMessageBoxFont(FW_NORMAL);
    const HFONT captionFont = createMessageBoxFont(FW_BOLD);
    const HGDIOBJ old = SelectObject(dc, captionFont);
    // Measured in bold, the weight in which paintFrame draws the title.
    const int captionWidth = textExtent(dc, caption);
    SelectObject(dc, bodyFont);
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    // At least 1, so the lines still advance if the metrics come back as zero.
    l.lineHeight = std::max<int>(tm.tmHeight, 1);
    l.lines = wrapText(dc, text, kMessageBoxTextWidth);
    int textWidth = 0;
    for (const auto& line : l.lines) textWidth = std::max(textWidth, textExtent(dc, line));
    // Both fonts must be out of the DC before they are deleted.
    SelectObject(dc, old);
    DeleteObject(captionFont);
    DeleteObject(bodyFont);
    DeleteDC(dc);

    const bool icon = messageBoxHasIcon(style);
    // 12 + 32 + 12 = 56 with an icon, 12 without.
    const int textLeft = kMargin + (icon ? kMessageBoxIconSize + kMargin : 0);
    const int textHeight = static_cast<int>(l.lines.size()) * l.lineHeight;
    const int contentHeight = std::max(textHeight, icon ? kMessageBoxIconSize : 0);
    const FrameStyle frame = messageBoxFrame();
    // Room for the caption's text, the close box and a little air.
    const int captionRoom = captionWidth + 3 + frame.captionHeight + 12;
    // The widest of three needs wins. Text 200 wide beside an icon needs 56 + 200 + 12 = 268, the
    // button 75 + 24 = 99, and a caption 100 wide 133, so the client is 268 wide and the window
    // 274.
    const int clientWidth = std::max({textLeft + textWidth + kMargin, kButtonWidth + 2 * kMargin, captionRoom});
    // With the icon as the tallest content this is 12 + 32 + 12 + 23 + 12 = 91, and the window is
    // 91 + 6 + 18 = 115 high.
    const int clientHeight = kMargin + contentHeight + kMargin + kButtonHeight + kMargin;
    const int width = clientWidth + 2 * frame.border;
    const int height = clientHeight + 2 * frame.border + frame.captionHeight;

    l.client = frameClientRect(width, height, frame);
    const int cx = l.client.left;
    const int cy = l.client.top;
    if (icon) {
        const int top = cy + kMargin + (contentHeight - kMessageBoxIconSize) / 2;
        l.icon = RECT{cx + kMargin, top, cx + kMargin + kMessageBoxIconSize, top + kMessageBoxIconSize};
    }
    const int textTop = cy + kMargin + (contentHeight - textHeight) / 2;
    l.text = RECT{cx + textLeft, textTop, cx + textLeft + textWidth, textTop + textHeight};
    const int buttonLeft = cx + (clientWidth - kButtonWidth) / 2;
    const int buttonTop = cy + kMargin + contentHeight + kMargin;
    l.button = RECT{buttonLeft, buttonTop, buttonLeft + kButtonWidth, buttonTop + kButtonHeight};
    // Centred on the screen, whatever size the machine's screen has.
    Machine* machine = Machine::current();
    // Without a current machine the desktop's default size stands in.
    const int screenWidth = machine != nullptr ? machine->desktop().screenBounds().width() : Desktop::kScreenWidth;
    const int screenHeight = machine != nullptr ? machine->desktop().screenBounds().height() : Desktop::kScreenHeight;
    const int left = (screenWidth - width) / 2;
    const int top = (screenHeight - height) / 2;
    l.window = RECT{left, top, left + width, top + height};
    return l;
}

}  // namespace win32
