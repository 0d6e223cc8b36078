// One JPEG_CORE_PROPERTIES record from ijlInit to ijlFree, and the steps on
// it that the writers and the readers share. The record is all zeros before
// ijlInit; once ijlInit has accepted it, it is released exactly once: by
// release() where the caller wants it, otherwise on the way out.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dib/cDIBSection.h"
#include "jpeg/IjlBridge.h"

namespace jpeg {

class CodecRecord {
public:
    CodecRecord();
    ~CodecRecord();
    CodecRecord(const CodecRecord&) = delete;
    CodecRecord& operator=(const CodecRecord&) = delete;

    // The code of ijlInit; the record needs a release only after 0.
    int init();
    void release();

    // The buffer's pixels as the library reads them, in place: width x
    // height pixels, rows bottom-up (hence the negative DIBHeight), each row
    // followed by the bytes that round it up to the buffer's stride.
    void describePixels(std::int32_t width, std::int32_t height, const dib::cDIBSection& dibImage);

    // JPGFile: a NUL-terminated copy of the path (already in the ANSI code
    // page) that the record keeps for as long as it lives.
    void setFileName(const std::string& ansiPath);

    JPEG_CORE_PROPERTIES* get() { return record_.get(); }
    JPEG_CORE_PROPERTIES* operator->() { return record_.get(); }

private:
    std::unique_ptr<JPEG_CORE_PROPERTIES> record_;
    std::vector<char> nameCopy_;
    bool live_ = false;
};

}  // namespace jpeg
