// Books longer than one run: counting their pages before a run, checking the
// output folder has room, and cutting them into volumes of at most 2000 pages.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "host/Session.h"

namespace host {

constexpr std::uint64_t kPagesPerRun = 2000;

struct BookPlan {
    std::uint64_t pages = 0;            // screenfuls the book needs (counted to the end only when asked)
    bool counted = false;
    std::vector<std::uint64_t> starts;  // byte offset of each volume's first line
};

// Lays the document out as the Notepad stand-in shows it during a run.
BookPlan planBook(const SessionConfig& config, bool countAll);

// Why the output folder cannot take `pages` pages, or nothing when it can.
std::optional<std::string> checkRoom(const std::filesystem::path& outDir, std::uint64_t pages,
                                     std::uintmax_t extraBytes);

// Writes the text of the document from byte `begin` up to `end` (or its end)
// as UTF-8 with a byte-order mark, so a volume reads as the book did.
bool writeVolumeText(const std::filesystem::path& document, std::uint64_t begin, std::optional<std::uint64_t> end,
                     const std::filesystem::path& target, std::string& error);

std::string volumeFolderName(std::size_t index);  // "vol01", "vol02", ...

}  // namespace host
