// Whole-file reads and writes through the emulated machine's file functions.
// Paths are the machine's, in its ANSI code page.
#pragma once

#include <span>
#include <vector>

#include "platform/ijl/ijl.h"

namespace ijl {

// Reads the whole file into `contents`.
IjlStatus readWholeFile(const char* path, std::vector<unsigned char>& contents);

// Creates or replaces the file with `data`. When writing fails the partial
// file is deleted, so nothing half-written remains.
IjlStatus writeWholeFile(const char* path, std::span<const unsigned char> data);

}  // namespace ijl
