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
pixels::Surface* surfaceOf(Machine& machine, const DeviceContext& dc);

}  // namespace win32::gdi
