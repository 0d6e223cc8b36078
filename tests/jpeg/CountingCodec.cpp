// The counting codec module (see CountingCodec.h).
#include "tests/jpeg/CountingCodec.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/ijl/ijl.h"

namespace {

// Built on first use and shared by the entry points and countingCodecState(), so a test that
// assigns a fresh State clears the script, the counts and the remembered reads together.
countingcodec::State& state() {
    static countingcodec::State s;
    return s;
}

using RecordCall = int (*)(JPEG_CORE_PROPERTIES*);
using ModeCall = int (*)(JPEG_CORE_PROPERTIES*, int);

struct RealLibrary {
    RecordCall init = nullptr;
    RecordCall free = nullptr;
    ModeCall read = nullptr;
    ModeCall write = nullptr;
};

// The lambda runs once, at the first call that is passed on, so a call answered by the script
// alone does not load the real library. RTLD_LOCAL keeps that library's names, which equal this
// module's own, out of the global lookup. The handle stays open, because the stored pointers lead
// into the module.
const RealLibrary& real() {
    static const RealLibrary library = [] {
        void* module = dlopen(FOLIVEX_REAL_IJL_MODULE, RTLD_NOW | RTLD_LOCAL);
        if (module == nullptr) {
            std::fprintf(stderr, "counting codec: cannot load the real library: %s\n", dlerror());
            std::abort();
        }
        RealLibrary l;
        l.init = reinterpret_cast<RecordCall>(dlsym(module, "ijlInit"));
        l.free = reinterpret_cast<RecordCall>(dlsym(module, "ijlFree"));
        l.read = reinterpret_cast<ModeCall>(dlsym(module, "ijlRead"));
        l.write = reinterpret_cast<ModeCall>(dlsym(module, "ijlWrite"));
        return l;
    }();
    return library;
}

bool isParamsMode(int mode) { return mode == kIjlReadFileParams || mode == kIjlReadMemoryParams; }

}  // namespace

extern "C" {

[[gnu::visibility("default")]] countingcodec::State* countingCodecState() { return &state(); }

int ijlInit(JPEG_CORE_PROPERTIES* record) {
    ++state().initCalls;
    // A scripted code returns before the real library sees the record, which stays as the caller
    // left it; the call has been counted by then.
    if (state().script.initCode != 0) return state().script.initCode;
    return real().init(record);
}

int ijlFree(JPEG_CORE_PROPERTIES* record) {
    ++state().freeCalls;
    const int code = real().free(record);
    if (code != 0) ++state().deadFrees;
    return code;
}

int ijlRead(JPEG_CORE_PROPERTIES* record, int mode) {
    countingcodec::State& s = state();
    // The slot is picked before the count rises: the first read fills reads[0] and the fourth
    // reads[3], while a fifth gets null and is counted and passed on without being remembered.
    countingcodec::ReadSeen* seen = s.readCalls < 4 ? &s.reads[s.readCalls] : nullptr;
    ++s.readCalls;
    if (seen != nullptr) {
        seen->mode = mode;
        seen->dibBytes = record->DIBBytes;
        seen->dibWidth = record->DIBWidth;
        seen->dibHeight = record->DIBHeight;
        seen->dibPadBytes = record->DIBPadBytes;
        seen->dibChannels = record->DIBChannels;
        seen->dibColor = record->DIBColor;
        seen->jpgColor = record->JPGColor;
        seen->jpgSizeBytes = record->JPGSizeBytes;
        seen->jpgBytes = record->JPGBytes;
        // At most 511 characters are copied, so the zero that ReadSeen puts in the last byte still
        // ends a longer path.
        if (record->JPGFile != nullptr) std::strncpy(seen->jpgFile, record->JPGFile, sizeof seen->jpgFile - 1);
    }
    const int scripted = isParamsMode(mode) ? s.script.paramsCode : s.script.imageCode;
    const int code = scripted != 0 ? scripted : real().read(record, mode);
    if (seen != nullptr) {
        seen->code = code;
        seen->jpgWidth = record->JPGWidth;
        seen->jpgHeight = record->JPGHeight;
        seen->jpgChannels = record->JPGChannels;
    }
    return code;
}

int ijlWrite(JPEG_CORE_PROPERTIES* record, int mode) {
    ++state().writeCalls;
    return real().write(record, mode);
}

}  // extern "C"
