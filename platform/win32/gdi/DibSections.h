// DIB sections made for the machine's own libraries.
#pragma once

#include "platform/win32/types/BaseTypes.h"
#include "platform/win32/types/GdiTypes.h"

namespace win32::gdi {

// A DIB section as CreateDIBSection makes it for `info`, its memory a copy
// of `rows` (bottom-up, each padded to 4 bytes) rather than cleared first;
// with no rows, cleared. 0 when CreateDIBSection would fail.
HBITMAP dibSectionFromRows(HDC dc, const BITMAPINFO* info, const void* rows);
// The same with its memory neither copied nor cleared: the caller writes
// every byte of it at `*bits` before anything reads them.
HBITMAP dibSectionToFill(HDC dc, const BITMAPINFO* info, void** bits);

}  // namespace win32::gdi
