// One JPEG_CORE_PROPERTIES record from ijlInit to ijlFree. The record is all
// zeros before ijlInit; once ijlInit has accepted it, it is released exactly
// once: by release() where the caller wants it, otherwise on the way out.
#pragma once

#include <memory>

#include "jpeg/IjlBridge.h"

namespace jpeg {

class CodecRecord {
public:
    CodecRecord() : record_(std::make_unique<JPEG_CORE_PROPERTIES>()) {}
    ~CodecRecord() {
        if (!live_) return;
        try {
            ijlFree(record_.get());
        } catch (...) {
            // Already leaving with an error of our own; the release's result is ignored anyway.
        }
    }
    CodecRecord(const CodecRecord&) = delete;
    CodecRecord& operator=(const CodecRecord&) = delete;

    // The code of ijlInit; the record needs a release only after 0.
    int init() {
        const int code = ijlInit(record_.get());
        live_ = code == 0;
        return code;
    }
    void release() {
        if (!live_) return;
        live_ = false;
        ijlFree(record_.get());
    }

    JPEG_CORE_PROPERTIES* get() { return record_.get(); }
    JPEG_CORE_PROPERTIES* operator->() { return record_.get(); }

private:
    std::unique_ptr<JPEG_CORE_PROPERTIES> record_;
    bool live_ = false;
};

}  // namespace jpeg
