// The codec library as the system sees it: loaded at run time, its calls
// found by name.
#pragma once

#include <memory>
#include <string>

#include "platform/ijl/ijl.h"

namespace ijltest {

struct Dib;

struct IjlModule {
    using RecordCall = int (*)(JPEG_CORE_PROPERTIES*);
    using ModeCall = int (*)(JPEG_CORE_PROPERTIES*, int);

    RecordCall init = nullptr;
    RecordCall free = nullptr;
    ModeCall read = nullptr;
    ModeCall write = nullptr;
    std::string loadError;  // empty when all four calls were found

    bool loaded() const { return loadError.empty(); }
};

// Loaded once for the whole test run.
const IjlModule& ijl();

// One record from ijlInit to ijlFree.
class Record {
public:
    Record();
    ~Record();
    Record(const Record&) = delete;
    Record& operator=(const Record&) = delete;

    int initStatus() const { return initStatus_; }
    JPEG_CORE_PROPERTIES* get() { return props_.get(); }
    JPEG_CORE_PROPERTIES* operator->() { return props_.get(); }
    // The record's pixel block is `dib`'s.
    void describePixels(Dib& dib);

private:
    std::unique_ptr<JPEG_CORE_PROPERTIES> props_;
    int initStatus_;
};

}  // namespace ijltest
