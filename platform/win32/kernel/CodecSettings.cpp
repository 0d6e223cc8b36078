/*
 * The settings are found in the machine's slots by their type.
 */
#include "platform/win32/kernel/CodecSettings.h"

#include "platform/win32/Machine.h"

namespace win32 {

CodecSettings& codecSettings(Machine& machine) { return machine.slot<CodecSettings>(); }

}  // namespace win32
