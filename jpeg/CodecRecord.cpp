#include "jpeg/CodecRecord.h"

#include "platform/runtime/Conversions.h"

namespace jpeg {

CodecRecord::CodecRecord() : record_(std::make_unique<JPEG_CORE_PROPERTIES>()) {}

CodecRecord::~CodecRecord() {
    if (!live_) return;
    try {
        ijlFree(record_.get());
    } catch (...) {
        // Already leaving with an error of our own; the release's result is ignored anyway.
    }
}

int CodecRecord::init() {
    const int code = ijlInit(record_.get());
    live_ = code == 0;
    return code;
}

void CodecRecord::release() {
    if (!live_) return;
    live_ = false;
    ijlFree(record_.get());
}

void CodecRecord::describePixels(std::int32_t width, std::int32_t height, const dib::cDIBSection& dibImage) {
    // Both values are checked before any field changes, so an overflow leaves the record as it was.
    const std::int32_t negativeHeight = runtime::checkedInt32(-static_cast<std::int64_t>(height));
    const std::int32_t padBytes =
        runtime::checkedInt32(static_cast<std::int64_t>(dibImage.BytesPerScanLine()) - std::int64_t{width} * 3);
    record_->DIBWidth = width;
    record_->DIBHeight = negativeHeight;
    record_->DIBBytes = dibImage.DIBSectionBitsPtr();
    record_->DIBPadBytes = padBytes;
}

void CodecRecord::setFileName(const std::string& ansiPath) {
    nameCopy_.assign(ansiPath.begin(), ansiPath.end());
    nameCopy_.push_back('\0');
    record_->JPGFile = nameCopy_.data();
}

}  // namespace jpeg
