// The live window's title: the document's name, and during a run the page
// it is at ("sample.txt, page 3 of 58 - Folivex").
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace host::gui {

// `page` is the run's page when a run is going on; `pages` what the run
// makes, when the book was counted.
std::string windowTitle(const std::string& document, std::optional<std::uint64_t> page,
                        std::optional<std::uint64_t> pages);

}  // namespace host::gui
