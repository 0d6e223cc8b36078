// The characters of an 8-bit encoding, one per byte value, built once per
// encoding with iconv so that decoding is a table look-up.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/win32/Result.h"

namespace notepad {

// Bytes that have no character in the encoding read as U+FFFD.
using ByteTable = std::array<char32_t, 256>;

// The table of the encoding iconv knows by `name`, shared by every document
// in it; why not when iconv does not know the name, when some byte starts a
// longer sequence (a multi-byte or stateful encoding), or when line feed and
// carriage return are not the bytes 0x0A and 0x0D.
win32::Result<std::shared_ptr<const ByteTable>> singleByteTable(const std::string& name);

// The machine's ANSI code page, 1251, as a table.
const std::shared_ptr<const ByteTable>& cp1251Table();

}  // namespace notepad
