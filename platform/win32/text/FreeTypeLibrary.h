// The process's one FreeType library instance. FreeType lets faces of one
// library be used from different threads, but creating and destroying faces
// must be serialised; lockFaces() guards that.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <mutex>
#include <string>

#include "platform/win32/Result.h"

namespace win32::text {

// The library, or why FreeType could not start.
Result<FT_Library> freeTypeLibrary();

std::unique_lock<std::mutex> lockFaces();

// Readable text for a FreeType error code.
std::string freeTypeErrorText(FT_Error code);

}  // namespace win32::text
