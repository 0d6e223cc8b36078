// Directory look-up, folders and file lengths, on the machine's files.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/win32/files/WriteBeside.h"
#include "platform/win32/types/BaseTypes.h"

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
// The same bytes in a buffer that is not cleared before the file is read
// into it, for readers that only look at them.
struct FileBytes {
    std::unique_ptr<std::uint8_t[]> data;
    std::size_t size = 0;
    std::span<const std::uint8_t> bytes() const { return {data.get(), size}; }
};
FileBytes ReadFileBytes(const std::u16string& path);
// The same, first its opening bytes (up to `openingSize`): when `rest(size,
// opening)` gives a place for the rest of the file, it is read there and
// nothing is returned; otherwise the whole file is.
std::optional<FileBytes>
ReadFileBytes(const std::u16string& path, std::size_t openingSize,
              const std::function<std::uint8_t*(std::size_t size, std::span<const std::uint8_t> opening)>& rest);
// Writes the file whole beside the path, then puts it in the place of an
// existing one: a failure leaves the earlier file as it was and nothing else.
void WriteAllBytes(const std::u16string& path, std::span<const std::uint8_t> bytes);

// The suffix of the name a new file is written under until it is complete.
inline constexpr const char16_t* kPendingSuffix = win32::files::kTemporarySuffix16;

// Writes a file beside the path through the machine's file calls and moves
// it into the path's place when whole. `write` makes the file of the ANSI
// path it is given new and writes it; false when that failed. After a
// failed move, `moveError` is the machine's error for it.
win32::files::BesideResult SaveBeside(const std::u16string& path,
                                      const std::function<bool(const std::string& pending)>& write, DWORD& moveError);

// Raises the runtime error that stands for the machine's last file error,
// carrying which file it was and why (the machine's latest failure of that
// error code).
[[noreturn]] void raiseFileError(unsigned long windowsError);

// A mark of the machine's file failures so far, and what the latest failure
// after it was, "Windows path (host path): reason", or "" when none came.
std::uint64_t fileFailureMark();
std::string fileFailureSince(std::uint64_t mark);

}  // namespace runtime
