/*
 * Owns the single FreeType library, the mutex for creating and destroying faces, and the
 * translation of error codes into text. The library and mutex live in one state object, built when
 * either is first asked for.
 */
#include "platform/win32/text/FreeTypeLibrary.h"

namespace win32::text {

namespace {

struct LibraryState {
    FT_Library library = nullptr;
    FT_Error initError = 0;
    std::mutex faceMutex;

    LibraryState() { initError = FT_Init_FreeType(&library); }
    // The library is never released: faces may outlive every other static.
};

LibraryState& state() {
    static LibraryState* s = new LibraryState();
    return *s;
}

const char* messageFor(FT_Error code) {
    // FreeType's error list expands into a switch over its codes.
#undef FTERRORS_H_
// The include guard has to be undefined first, because freetype.h already includes this header and
// a guarded repeat would expand to nothing.
#define FT_ERROR_START_LIST switch (code) {
#define FT_ERRORDEF(e, v, s)                                                                                           \
    case v:                                                                                                            \
        return s;
#define FT_ERROR_END_LIST }
#include FT_ERRORS_H
    return nullptr;
}

}  // namespace

Result<FT_Library> freeTypeLibrary() {
    const LibraryState& s = state();
    // Initialisation runs only once, so its error is kept and each later call reports the same
    // failure.
    if (s.library == nullptr) return Failure{"cannot start FreeType: " + freeTypeErrorText(s.initError)};
    return s.library;
}

std::unique_lock<std::mutex> lockFaces() { return std::unique_lock<std::mutex>(state().faceMutex); }

std::string freeTypeErrorText(FT_Error code) {
    if (const char* text = messageFor(code)) return text;
    return "FreeType error " + std::to_string(code);
}

}  // namespace win32::text
