/*
 * Gives a machine the stock GDI objects it starts with.
 */
#pragma once

namespace win32 {
class Machine;
}

namespace win32::gdi {

void createStockObjects(Machine& machine);

}  // namespace win32::gdi
