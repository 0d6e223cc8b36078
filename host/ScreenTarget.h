// Where --screen puts the emulated screen: checked before the run so that it
// never takes the place of the document or of anything in the page folders,
// and written beside its name, taking that name only when complete.
#pragma once

#include <filesystem>

#include "platform/win32/Result.h"

namespace win32::pixels {
class Surface;
}

namespace host {

// Whether `screen` may take the picture, or why not. Refused: a name not
// ending in .png, a folder, the document (under any name that leads to it)
// and anything beneath DIR/DCIM or a volume's DCIM.
win32::Result<void> checkScreenTarget(const std::filesystem::path& screen, const std::filesystem::path& document,
                                      const std::filesystem::path& outDir);

// Writes the picture as `screen`.~new beside it, then renames it over
// `screen`; on failure says why, and leaves nothing behind.
win32::Result<void> saveScreen(const win32::pixels::Surface& surface, const std::filesystem::path& screen);

}  // namespace host
