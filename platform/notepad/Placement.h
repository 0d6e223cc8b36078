// The size the capture run pins the Notepad window at for a page size. The
// program places the window; the count of a document's pages must see the
// same window, and this folder cannot look up into the program's, so the
// size lives here for both.
#pragma once

namespace notepad {

// The pages a run makes, in pixels.
struct PageSize {
    int width = 320;
    int height = 240;
};

// 28 columns and 58 rows more than the page, as 348 x 298 is for 320 x 240:
// the text area's capture then keeps exactly the page.
constexpr int placedWidth(const PageSize& page) { return page.width + 28; }
constexpr int placedHeight(const PageSize& page) { return page.height + 58; }

}  // namespace notepad
