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

std::shared_ptr<Font> openUncached(const FontRequest& request, std::string& error) {
    if (request.family.empty()) {
        error = "font not found: no family given";
        return nullptr;
    }
    if (request.pixelHeight <= 0 || request.pixelHeight > kMaxPixelHeight) {
        error = "invalid font size for " + request.family + ": " + std::to_string(request.pixelHeight) + " pixels";
        return nullptr;
    }
    FontFile file;
    if (isFontPath(request.family)) {
        file.path = request.family;
    } else if (!locateFont(request, file, error)) {
        return nullptr;
    }
    FT_Face face = openFace(file, request.pixelHeight, error);
    if (face == nullptr) return nullptr;
    return makeFont(face, request);
}

}  // namespace

std::shared_ptr<Font> openFont(const FontRequest& request, std::string& error) {
    FontCache& c = cache();
    std::lock_guard lock(c.mutex);
    for (auto it = c.entries.begin(); it != c.entries.end(); ++it) {
        if (it->first == request) {
            c.entries.splice(c.entries.begin(), c.entries, it);
            return c.entries.front().second;
        }
    }
    std::shared_ptr<Font> font = openUncached(request, error);
    if (!font) return nullptr;
    c.entries.emplace_front(request, font);
    if (c.entries.size() > kCacheCapacity) c.entries.pop_back();
    return font;
}

}  // namespace win32::text
