// Whole-file reads and writes through the emulated machine's file functions.
// Paths are the machine's, in its ANSI code page.
#pragma once

#include <functional>
#include <span>
#include <vector>

#include "platform/ijl/ijl.h"

namespace ijl {

// Reads the whole file into `contents`.
IjlStatus readWholeFile(const char* path, std::vector<unsigned char>& contents);

// Creates or replaces the file with `data`. When writing fails the partial
// file is deleted, so nothing half-written remains.
IjlStatus writeWholeFile(const char* path, std::span<const unsigned char> data);

// The same for data made while the file is being opened: `produce` fills
// `data` once the file is open; when it fails, so does the write, and the
// file is deleted.
IjlStatus writeWholeFile(const char* path, const std::function<IjlStatus(std::vector<unsigned char>& data)>& produce);

}  // namespace ijl
