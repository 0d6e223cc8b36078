// An e-book's cover as the first file of its page folder, B09999.jpg: the
// picture fitted to the page by the image buffer's resampling, centred on
// white, and written by the JPEG bridge at the run's quality, dated one date
// step before the book's first page.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

#include "host/Session.h"
#include "host/books/CoverDecode.h"
#include "platform/win32/Result.h"

namespace host {

// The size the picture takes on a page of `pageWidth` x `pageHeight`: as
// large as fits, its proportions kept.
struct FittedSize {
    int width, height;
};
FittedSize fitCover(int width, int height, int pageWidth, int pageHeight);

// Writes the cover on a machine of its own, whose clock reads
// `firstPageClock` less one date step; the page folder is the run's first.
win32::Result<void> writeCoverPage(const SessionConfig& config, const books::RgbPicture& picture,
                                   std::int64_t firstPageClock);

// The cover's number, before the first page's.
inline constexpr std::int32_t kCoverPage = 9999;

// The cover of the book `given` (an e-book, whose kind is told again), read
// before the run: nothing when the book names no cover; a cover that cannot
// be read is told on `err`, naming the book, and left out.
std::optional<books::RgbPicture> readCover(const std::filesystem::path& given, std::ostream& err);

}  // namespace host
