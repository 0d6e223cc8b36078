// What kind of book a file is, told from its content: an FB2 document, a
// zip holding one, an EPUB, an HTML page, or anything else (a plain text,
// read as before).
#pragma once

#include <filesystem>
#include <string_view>

#include "platform/win32/Result.h"

namespace host::books {

enum class BookKind { Text, Fb2, Fb2Zip, Epub, Html };

// Fails only when the file cannot be read; a zip that holds no book is an
// Fb2Zip whose reading then says so.
win32::Result<BookKind> bookKind(const std::filesystem::path& file);

// The same from the file's first bytes (up to 8 KiB) and its name; a zip
// is an Epub when its first entry says so, else an Fb2Zip.
BookKind kindOfStart(std::string_view head, std::string_view fileName);

// Whether an FB2 document's last bytes end its root: past trailing white
// space, "</FictionBook>" or "</x:FictionBook>". A book cut short does not.
bool endsWithFb2Root(std::string_view tail);
// The same for the file's last few KiB; false when they cannot be read.
bool fb2FileEndsWithRoot(const std::filesystem::path& file);

// "an EPUB", for messages.
std::string_view kindName(BookKind kind);

}  // namespace host::books
