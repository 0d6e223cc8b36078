// Finding the file behind a requested font: either the path it names or
// what fontconfig matches for its family, weight and slant.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/win32/Result.h"
#include "platform/win32/text/Font.h"

namespace win32::text {

struct FontFile {
    std::string path;
    int faceIndex = 0;
};

// True when family names a font file rather than a family.
bool isFontPath(std::string_view family);

// True for the generic families (sans-serif, monospace, ...), which accept
// whatever fontconfig picks for them.
bool isGenericFamily(std::string_view family);

// Resolves a family name through fontconfig. A named family must be
// installed: a fallback of another family counts as not found.
Result<FontFile> locateFont(const FontRequest& request);

// The installed fonts a font borrows the characters it lacks from, closest
// to its family, weight, slant and size first.
class FallbackFonts {
public:
    explicit FallbackFonts(const FontRequest& request);
    ~FallbackFonts();
    FallbackFonts(const FallbackFonts&) = delete;
    FallbackFonts& operator=(const FallbackFonts&) = delete;

    // The closest font that has a glyph for c, or nothing when none has.
    std::optional<FontFile> fontFor(char32_t c) const;

private:
    struct Sorted;
    std::unique_ptr<Sorted> sorted_;
};

}  // namespace win32::text
