/*
 * Builds the title left to right: document, page, program name.
 */
#include "host/gui/WindowTitle.h"

namespace host::gui {

std::string windowTitle(const std::string& document, std::optional<std::uint64_t> page,
                        std::optional<std::uint64_t> pages) {
    std::string title = document;
    if (page) {
        title += ", page " + std::to_string(*page);
        // A total without a page is ignored.
        if (pages) title += " of " + std::to_string(*pages);
    }
    // An empty title gets no dash.
    return title.empty() ? "Folivex" : title + " - Folivex";
}

}  // namespace host::gui
