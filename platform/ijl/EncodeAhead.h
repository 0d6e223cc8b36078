// Compression worked out ahead: the pixels a machine sees saved are
// compressed on a second core, at the quality of the last compression into
// a file, for the compression into a file that may follow. That one takes
// the result only when it is asked for the very same pixels at the same
// quality, so its file is byte for byte the one it would have written.
#pragma once

#include <vector>

#include "platform/ijl/BgrPicture.h"
#include "platform/ijl/ijl.h"

namespace win32 {
class Machine;
}

namespace ijl {

// Whether the compression of `picture` at `quality` is being worked out
// ahead on `machine`; notes the quality for the next pixels saved.
bool encodingAhead(win32::Machine& machine, const BgrPicture& picture, int quality);

// Its result, once encodingAhead said so (waiting for it to end); false
// when it failed, and the caller compresses.
bool takeEncodedAhead(win32::Machine& machine, std::vector<unsigned char>& out);

}  // namespace ijl
