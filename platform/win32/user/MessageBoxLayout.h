// Where a message box's parts go, and the look its window and its layout
// share: the frame, the font and the icon the style asks for.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/win32/types/BaseTypes.h"
#include "platform/win32/user/Frame.h"

namespace win32 {

// `window` is on the screen; the rest is in window coordinates.
struct MessageBoxLayout {
    RECT window{};
    RECT client{};
    RECT icon{};    // empty for a box without icon
    RECT text{};    // the block of wrapped lines
    RECT button{};  // OK
    std::vector<std::u16string> lines;
    int lineHeight = 0;
};

// Widest line of text before it wraps.
inline constexpr int kMessageBoxTextWidth = 440;
inline constexpr int kMessageBoxIconSize = 32;

// Lays a box out, centred on the screen, measuring with the current machine's fonts.
MessageBoxLayout layoutMessageBox(std::u16string_view caption, std::u16string_view text, UINT style);

FrameStyle messageBoxFrame();
// The box's text font at the given weight; the caller deletes it.
HFONT createMessageBoxFont(LONG weight);
// Only the exclamation style draws an icon.
bool messageBoxHasIcon(UINT style);

}  // namespace win32
