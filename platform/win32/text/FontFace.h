// Opening a FreeType face at a pixel size, and wrapping it as a Font.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <memory>
#include <string>

#include "platform/win32/Result.h"
#include "platform/win32/text/Font.h"
#include "platform/win32/text/FontLocator.h"

namespace win32::text {

// A face of the file with its em set to pixelHeight (the nearest strike for
// bitmap-only fonts), or why the file gives none.
Result<FT_Face> openFace(const FontFile& file, int pixelHeight);

// Take ownership of face.
std::unique_ptr<Font::Impl> makeImpl(FT_Face face, const FontRequest& request);
std::shared_ptr<Font> makeFont(FT_Face face, const FontRequest& request);

}  // namespace win32::text
