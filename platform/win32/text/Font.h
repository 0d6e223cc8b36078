// Fonts for GDI text: FreeType faces found through fontconfig, measured and
// drawn in whole pixels. Knows nothing about device contexts or handles.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win32/Result.h"
#include "platform/win32/pixels/Surface.h"

namespace win32::text {

struct FontRequest {
    // A fontconfig family ("DejaVu Sans", "sans-serif", ...) or the path of a
    // font file (contains a '/' or ends in .ttf, .otf or .ttc).
    std::string family;
    // Em size in pixels.
    int pixelHeight = 0;
    bool bold = false;
    bool italic = false;

    bool operator==(const FontRequest&) const = default;
};

struct FontMetrics {
    int ascent = 0;           // above the baseline, rounded up
    int descent = 0;          // below the baseline, rounded up
    int height = 0;           // ascent + descent
    int internalLeading = 0;  // height - em size, never negative
    int averageWidth = 0;
    int maxWidth = 0;
};

class Font {
public:
    // Made by openFont; the face and its caches stay inside the library.
    struct Impl;
    explicit Font(std::unique_ptr<Impl> impl);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    const FontMetrics& metrics() const;
    // The face's family name, as the font file gives it.
    std::string familyName() const;

    // Characters the face lacks are measured and drawn from the closest
    // installed font that has them (fontconfig's order for this font's
    // family, weight, slant and size), at the same size and on the same
    // baseline; only those that no font has are the face's .notdef box.

    // Horizontal advance in whole pixels; 0 for control characters.
    int advance(char32_t c);
    // True when this face or a fallback has a glyph for c.
    bool covers(char32_t c);

    // Width of the text, the sum of its advances (no kerning, so a prefix
    // measures exactly as wide as it draws). extents, when given, receives
    // the width after each UTF-16 code unit; both units of a surrogate pair
    // get the width after the pair.
    int measure(std::u16string_view text, std::vector<int>* extents = nullptr);

    // Draws anti-aliased text whose cell has its top-left corner at (x, y);
    // the baseline lies at y + ascent. Nothing lands outside clip. Each
    // character drawn as a box because no font has it goes into missing.
    void draw(pixels::Surface& dst, int x, int y, std::u16string_view text, std::uint32_t colorref,
              const pixels::Rect& clip, std::vector<char32_t>* missing = nullptr);

private:
    std::unique_ptr<Impl> impl_;
};

// Opens (or takes from the process-wide cache) the font for a request, or
// says why there is none.
Result<std::shared_ptr<Font>> openFont(const FontRequest& request);

}  // namespace win32::text
