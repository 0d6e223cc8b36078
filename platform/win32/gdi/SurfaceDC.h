// Device contexts over plain surfaces, and finding the pixels behind a DC.
#pragma once

#include "platform/win32/pixels/Surface.h"
#include "platform/win32/types/BaseTypes.h"

namespace win32 {
class ObjectTable;
class Machine;
class DeviceContext;
}  // namespace win32

namespace win32::gdi {

HDC createSurfaceDC(ObjectTable& objects, pixels::Surface* target);
void deleteSurfaceDC(ObjectTable& objects, HDC dc);

// The surface a DC draws on, or nullptr (a memory DC with no usable bitmap).
// `touched`, when the call knows it, is the part of it the call reads or
// draws on.
pixels::Surface* surfaceOf(Machine& machine, const DeviceContext& dc, const pixels::Rect* touched = nullptr);

}  // namespace win32::gdi
