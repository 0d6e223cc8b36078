// ReadJpegBuffer on arbitrary data: it must end in True or False (with its
// message) or in a run-time error, never in a crash or a read outside the
// data, which libFuzzer hands over in a block of exactly its size.
#include <cstddef>
#include <cstdint>

#include "dib/cDIBSection.h"
#include "fuzz/FuzzMachine.h"
#include "jpeg/CodecRecord.h"
#include "jpeg/mJPEGLibrary.h"
#include "platform/runtime/Error.h"

namespace {

// The readers make the buffer at whatever size the header states. Pictures
// beyond this are left out: their buffer alone would take the fuzzer's whole
// memory budget, and what they test (Create's size checks) the unit tests
// cover.
constexpr std::int64_t kLargestPicture = 4096LL * 4096LL;

bool withinBudget(const std::uint8_t* data, std::int32_t size) {
    jpeg::CodecRecord record;
    if (record.init() != 0) return false;
    record->JPGBytes = const_cast<std::uint8_t*>(data);
    record->JPGSizeBytes = size;
    if (jpeg::ijlRead(record.get(), jpeg::kReadMemoryParams) != 0) return true;  // fails early anyway
    return static_cast<std::int64_t>(record->JPGWidth) * record->JPGHeight <= kLargestPicture;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::holdCodecModule();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 1u << 24) return -1;
    fuzz::FuzzMachine machine;
    const auto length = static_cast<std::int32_t>(size);
    if (!withinBudget(data, length)) return -1;
    dib::cDIBSection dib;
    try {
        jpeg::ReadJpegBuffer(dib, data, length);
    } catch (const runtime::RuntimeError&) {
        // Create's overflow for a size that does not fit 32 bits: a result too.
    }
    return 0;
}
