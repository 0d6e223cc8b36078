// Where --screen puts the emulated screen: checked before the run so that it
// never takes the place of the document or of anything in the page folders,
// and written beside its name, taking that name only when complete.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace win32::pixels {
class Surface;
}

namespace host {

// Why `screen` may not take the picture, or nothing when it may. Refused: a
// name not ending in .png, a folder, the document (under any name that
// leads to it) and anything beneath DIR/DCIM or a volume's DCIM.
std::optional<std::string> checkScreenTarget(const std::filesystem::path& screen, const std::filesystem::path& document,
                                             const std::filesystem::path& outDir);

// Writes the picture as `screen`.~new beside it, then renames it over
// `screen`; false with the reason, and nothing left behind, on failure.
bool saveScreen(const win32::pixels::Surface& surface, const std::filesystem::path& screen, std::string& why);

}  // namespace host
