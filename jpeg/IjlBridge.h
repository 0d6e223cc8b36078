// The codec library's four calls as the system makes them. The library is
// loaded through the machine (LoadLibraryA of "ijl11.dll", which the machine
// finds in C:\WINDOWS\system32) on the first call and kept for that machine.
//
// A library that cannot be loaded makes the call raise error 53
// ("File not found: ijl11.dll"); one that lacks the entry point raises 453.
// Nothing else is checked here: the library's code is the caller's to judge.
#pragma once

#include "jpeg/IjlDeclarations.h"

namespace jpeg {

int ijlInit(JPEG_CORE_PROPERTIES* record);
int ijlFree(JPEG_CORE_PROPERTIES* record);
int ijlRead(JPEG_CORE_PROPERTIES* record, int mode);
int ijlWrite(JPEG_CORE_PROPERTIES* record, int mode);

}  // namespace jpeg
