// The process's one FreeType library instance. FreeType lets faces of one
// library be used from different threads, but creating and destroying faces
// must be serialised; lockFaces() guards that.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <mutex>
#include <string>

namespace win32::text {

// nullptr when FreeType could not start; error then holds why.
FT_Library freeTypeLibrary(std::string& error);

std::unique_lock<std::mutex> lockFaces();

// Readable text for a FreeType error code.
std::string freeTypeErrorText(FT_Error code);

}  // namespace win32::text
