#pragma once

#include <filesystem>

#include "platform/win32/Result.h"

namespace win32::pixels {
class Surface;
}

namespace host {

// Writes a 32-bit surface as an RGB PNG file, or says why not.
win32::Result<void> writePng(const win32::pixels::Surface& surface, const std::filesystem::path& path);

// The same into the open file `fd`, which it flushes to the disk and closes.
win32::Result<void> writePng(const win32::pixels::Surface& surface, int fd);

}  // namespace host
