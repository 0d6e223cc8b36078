// openFont: the process-wide cache of opened fonts. Reopening the same
// request is common (every GDI font object of a control or window asks for
// the same few), and a face with its glyph caches is worth keeping.
#include <cstddef>
#include <list>
#include <mutex>
#include <utility>

#include "platform/win32/text/Font.h"
#include "platform/win32/text/FontFace.h"
#include "platform/win32/text/FontLocator.h"

namespace win32::text {

namespace {

constexpr int kMaxPixelHeight = 4096;
constexpr std::size_t kCacheCapacity = 32;

struct FontCache {
    std::mutex mutex;
    // Most recently used first.
    std::list<std::pair<FontRequest, std::shared_ptr<Font>>> entries;
};

FontCache& cache() {
    static FontCache c;
    return c;
}

Result<std::shared_ptr<Font>> openUncached(const FontRequest& request) {
    if (request.family.empty()) return Failure{"font not found: no family given"};
    if (request.pixelHeight <= 0 || request.pixelHeight > kMaxPixelHeight)
        return Failure{"invalid font size for " + request.family + ": " + std::to_string(request.pixelHeight) +
                       " pixels"};
    Result<FontFile> file =
        isFontPath(request.family) ? Result<FontFile>(FontFile{request.family}) : locateFont(request);
    if (!file) return Failure{file.error()};
    const Result<FT_Face> face = openFace(*file, request.pixelHeight);
    if (!face) return Failure{face.error()};
    return makeFont(*face, request);
}

}  // namespace

Result<std::shared_ptr<Font>> openFont(const FontRequest& request) {
    FontCache& c = cache();
    std::lock_guard lock(c.mutex);
    for (auto it = c.entries.begin(); it != c.entries.end(); ++it) {
        if (it->first == request) {
            c.entries.splice(c.entries.begin(), c.entries, it);
            return c.entries.front().second;
        }
    }
    Result<std::shared_ptr<Font>> font = openUncached(request);
    if (!font) return font;
    c.entries.emplace_front(request, *font);
    if (c.entries.size() > kCacheCapacity) c.entries.pop_back();
    return font;
}

}  // namespace win32::text
