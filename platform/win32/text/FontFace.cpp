/*
 * Turns a font file and face index into an FT_Face set to a pixel size and addressable by code
 * point. The file system is asked first, then the library, the face, its size and its character
 * map, and the first failure ends the attempt with its reason. Once the face exists, a failing
 * step destroys it before returning, so the caller owns a face only on success.
 */
#include "platform/win32/text/FontFace.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/win32/text/FreeTypeLibrary.h"

namespace win32::text {

namespace {

// Bitmap-only faces come in fixed strikes: take the one closest in height.
FT_Error selectNearestStrike(FT_Face face, int pixelHeight) {
    if (face->num_fixed_sizes <= 0) return FT_Err_Invalid_Pixel_Size;
    int best = 0;
    for (int i = 1; i < face->num_fixed_sizes; ++i) {
        // Strict comparison keeps the earlier strike on a tie: for 14 pixels, strikes of 12 and 16
        // both differ by 2 and the first listed stays.
        if (std::abs(face->available_sizes[i].height - pixelHeight) <
            std::abs(face->available_sizes[best].height - pixelHeight))
            best = i;
    }
    return FT_Select_Size(face, best);
}

}  // namespace

Result<FT_Face> openFace(const FontFile& file, int pixelHeight) {
    const std::string prefix = "cannot load font file " + file.path + ": ";
    struct stat st {};
    if (::stat(file.path.c_str(), &st) != 0) return Failure{prefix + std::strerror(errno)};
    if (S_ISDIR(st.st_mode)) return Failure{prefix + std::strerror(EISDIR)};
    const Result<FT_Library> library = freeTypeLibrary();
    if (!library) return Failure{library.error()};

    FT_Face face = nullptr;
    // Held until return, so the FT_Done_Face calls on the failure paths are serialised too. The
    // mutex is not recursive: nothing below may call lockFaces() again.
    auto lock = lockFaces();
    if (FT_Error e = FT_New_Face(*library, file.path.c_str(), file.faceIndex, &face); e != 0)
        return Failure{prefix + freeTypeErrorText(e)};
    FT_Error sizeError = FT_IS_SCALABLE(face) ? FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelHeight))
                                              : selectNearestStrike(face, pixelHeight);
    if (sizeError != 0) {
        FT_Done_Face(face);
        return Failure{prefix + freeTypeErrorText(sizeError)};
    }
    // Faces without a Unicode map cannot be addressed by code point.
    if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0 && face->charmap == nullptr) {
        FT_Done_Face(face);
        return Failure{prefix + "no Unicode character map"};
    }
    return face;
}

}  // namespace win32::text
