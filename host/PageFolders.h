// The folders a run writes its pages into, beneath the output folder DIR:
// DIR/DCIM/100MEDIA, or DIR/volNN/DCIM/100MEDIA for a book in volumes. The
// machine finds DCIM and 100MEDIA in any letter case, so these checks do too.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>

namespace host {

// The names as they are found on disk; safe in a signal handler.
bool isDcimName(const char* name);
bool isMediaName(const char* name);
bool isVolumeName(const char* name);  // "vol" and digits

// The first of the folders the run will write into that is a symbolic link:
// DIR/DCIM and DIR/DCIM/100MEDIA, or with `volumes` > 0 the folders
// DIR/vol01 ... and their DCIM and 100MEDIA. Nothing when none is.
std::optional<std::filesystem::path> linkedPageFolder(const std::filesystem::path& outDir, std::size_t volumes);

// Removes the regular files named *.~new in every page folder beneath the
// output folder `outFd` (volumes included): what a page write leaves when
// the process ends in its middle. Follows no link, allocates nothing and is
// safe in a signal handler. Returns how many it removed.
int removePageTemporaries(int outFd);

}  // namespace host
