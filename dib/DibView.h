// Lays a byte-grid view over a buffer's pixel memory without a copy: first
// index the byte column (0 .. BytesPerScanLine - 1), second the memory row
// (0 .. Height - 1, row 0 the picture's bottom row).
//
// The view owns nothing and holds no reference on the buffer; it is valid
// only while the buffer keeps the same DIB section. The operation that
// attaches it detaches it again before it returns.
#pragma once

#include "dib/cDIBSection.h"
#include "platform/runtime/ByteGrid.h"

namespace dib {

inline void attachView(runtime::ByteGrid& grid, const cDIBSection& dib) {
    grid.attach(dib.DIBSectionBitsPtr(), dib.BytesPerScanLine(), dib.Height());
}

}  // namespace dib
