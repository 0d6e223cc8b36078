// Finding the file behind a requested font: either the path it names or
// what fontconfig matches for its family, weight and slant.
#pragma once

#include <string>
#include <string_view>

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
bool locateFont(const FontRequest& request, FontFile& out, std::string& error);

}  // namespace win32::text
