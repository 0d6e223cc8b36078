// The folders a run writes its pages into, beneath the output folder DIR:
// DIR/DCIM/100MEDIA, and for a book in volumes DIR/DCIM/100MEDIA, 101MEDIA ...
// The machine finds DCIM and 100MEDIA in any letter case, so these checks do too.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>

namespace host {

// The names as they are found on disk; safe in a signal handler.
bool isDcimName(const char* name);
bool isMediaName(const char* name);
bool isVolumeMediaName(const char* name);  // "100MEDIA" ... "999MEDIA"

// The folder of volume `index` (0: the first): DIR/DCIM/1NNMEDIA, DCIM and
// the volume's folder in their on-disk spelling where they exist.
std::filesystem::path volumeMediaFolder(const std::filesystem::path& outDir, std::size_t index);

// The first of the folders the run will write into that is a symbolic link:
// DIR/DCIM and DIR/DCIM/100MEDIA, or with `volumes` > 0 DIR/DCIM and the
// folders of those volumes. Nothing when none is.
std::optional<std::filesystem::path> linkedPageFolder(const std::filesystem::path& outDir, std::size_t volumes);

// Removes the regular files named *.~new in every page folder beneath the
// output folder `outFd` (every DCIM/1NNMEDIA) that no run holds locked: what
// a page write leaves when the process ends in its middle. Follows no link
// and allocates nothing. Returns how many it removed.
int removePageTemporaries(int outFd);

// The same in the one page folder `mediaFd`, whoever holds it; safe in a
// signal handler.
int removeTemporariesIn(int mediaFd);

}  // namespace host
