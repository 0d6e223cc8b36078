// DIB sections made for the machine's own libraries.
#pragma once

#include "platform/win32/types/BaseTypes.h"
#include "platform/win32/types/GdiTypes.h"

namespace win32::gdi {

// A DIB section as CreateDIBSection makes it for `info`, its memory a copy
// of `rows` (bottom-up, each padded to 4 bytes) rather than cleared first;
// with no rows, cleared. 0 when CreateDIBSection would fail.
HBITMAP dibSectionFromRows(HDC dc, const BITMAPINFO* info, const void* rows);

}  // namespace win32::gdi
