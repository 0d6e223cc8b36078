/*
 * Answers edit-control messages for a text view that it does not own: which line is on top, and
 * scrolling by a few scroll-bar commands. One callback fetches the current view, and the other
 * runs only when the text really moved. Without a view, and for other messages, the answer is 0.
 */
#include "platform/notepad/EditControl.h"

#include <limits>

#include "platform/win32/user32.h"

namespace notepad {

EditControl::EditControl(std::function<TextView*()> view, std::function<void()> scrolled)
    : view_(std::move(view)), scrolled_(std::move(scrolled)) {}

LRESULT EditControl::onMessage(UINT message, WPARAM wParam, LPARAM /*lParam*/) {
    TextView* view = view_();
    switch (message) {
    case EM_GETFIRSTVISIBLELINE: {
        if (view == nullptr) return 0;
        const std::uint64_t line = view->firstVisibleLine();
        constexpr auto kMax = static_cast<std::uint64_t>(std::numeric_limits<LRESULT>::max());
        // Clamped, since a larger unsigned index would turn negative in the signed result.
        return static_cast<LRESULT>(line < kMax ? line : kMax);
    }
    case WM_VSCROLL: {
        if (view == nullptr) return 0;
        bool moved = false;
        // The command is in the low word of wParam alone.
        switch (static_cast<WORD>(wParam & 0xFFFF)) {
        case SB_TOP: {
            const std::uint64_t before = view->topOffset();
            view->scrollTo(0);  // the start of the text, past any byte-order mark
            // Movement is told from the offsets, so SB_TOP at the start causes no redraw.
            moved = view->topOffset() != before;
            break;
        }
        case SB_PAGEDOWN:
            moved = view->pageDown();
            break;
        case SB_LINEDOWN:
            moved = view->lineDown();
            break;
        default:
            break;
        }
        if (moved) scrolled_();
        return 0;
    }
    default:
        return 0;
    }
}

}  // namespace notepad
