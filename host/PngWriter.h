#pragma once

#include <filesystem>
#include <string>

namespace win32::pixels {
class Surface;
}

namespace host {

// Writes a 32-bit surface as an RGB PNG file; false with a reason on failure.
bool writePng(const win32::pixels::Surface& surface, const std::filesystem::path& path, std::string& error);

// The same into the open file `fd`, which it flushes to the disk and closes.
bool writePng(const win32::pixels::Surface& surface, int fd, std::string& error);

}  // namespace host
