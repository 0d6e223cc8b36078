// Directory look-up, folders and file lengths, on the machine's files.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace runtime {

constexpr int kAttrNormal = 0;
constexpr int kAttrReadOnly = 1;
constexpr int kAttrHidden = 2;
constexpr int kAttrSystem = 4;
constexpr int kAttrDirectory = 16;

// The on-disk name of the first entry matching `path` whose attributes the
// mask admits (hidden, system and folder entries only when asked for), or "".
std::u16string Dir(const std::u16string& path, int attributes = kAttrNormal);
void MkDir(const std::u16string& path);
std::int32_t FileLen(const std::u16string& path);
void Kill(const std::u16string& path);
std::vector<std::uint8_t> ReadAllBytes(const std::u16string& path);
// Writes the file whole, replacing an existing one.
void WriteAllBytes(const std::u16string& path, std::span<const std::uint8_t> bytes);

// Raises the runtime error that stands for the machine's last file error.
[[noreturn]] void raiseFileError(unsigned long windowsError);

}  // namespace runtime
