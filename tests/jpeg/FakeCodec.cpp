// The scripted codec module (see FakeCodec.h). Files go through the
// machine's own file functions, as the real library's do.
#include "tests/jpeg/FakeCodec.h"

#include <cstring>
#include <vector>

#include "platform/ijl/ijl.h"
#include "platform/win32/kernel32.h"

namespace {

fakecodec::State& state() {
    static fakecodec::State s;
    return s;
}

// ijlInit marks a record it accepted in the library's own state area.
constexpr unsigned char kLive = 0x5C;

// A file that cannot be created is passed over silently, and ijlWrite still returns the scripted
// code. The count must not be negative, since it becomes the size of the vector; ijlWrite calls
// this with a positive one.
void writeFile(const char* path, int bytes, bool readOnly) {
    const HANDLE file = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, 0);
    if (file == INVALID_HANDLE_VALUE) return;
    const std::vector<unsigned char> data(static_cast<std::size_t>(bytes), fakecodec::kFillByte);
    DWORD written = 0;
    WriteFile(file, data.data(), static_cast<DWORD>(data.size()), &written, nullptr);
    CloseHandle(file);
    if (readOnly) SetFileAttributesA(path, FILE_ATTRIBUTE_READONLY);
}

}  // namespace

extern "C" {

[[gnu::visibility("default")]] fakecodec::State* fakeCodecState() { return &state(); }

int ijlInit(JPEG_CORE_PROPERTIES* record) {
    fakecodec::Seen& seen = state().seen;
    ++seen.initCalls;
    seen.initRecord = record;
    // A scripted failure leaves the record without the live mark, so freeing a zeroed record after
    // it counts as a dead free.
    if (state().script.initCode != 0) return state().script.initCode;
    record->DIBChannels = fakecodec::kInitChannels;
    record->DIBColor = fakecodec::kInitColorBgr;
    record->JPGChannels = 3;
    record->JPGColor = kIjlColorYCbCr;
    record->jquality = kIjlDefaultQuality;
    record->jprops[0] = kLive;
    return 0;
}

int ijlFree(JPEG_CORE_PROPERTIES* record) {
    fakecodec::Seen& seen = state().seen;
    ++seen.freeCalls;
    seen.freedRecord = record;
    // The mark is cleared by the first successful free, so a second free of the same record finds
    // 0 here and is counted as dead.
    if (record->jprops[0] != kLive) {
        ++seen.deadFrees;
        return kIjlNotInitialised;
    }
    record->jprops[0] = 0;
    return 0;
}

// Reading is not scripted: the call is counted and refused, and the record is left alone.
int ijlRead(JPEG_CORE_PROPERTIES* /*record*/, int /*mode*/) {
    ++state().seen.readCalls;
    return kIjlInvalidJpeg;
}

int ijlWrite(JPEG_CORE_PROPERTIES* record, int mode) {
    const fakecodec::Script& script = state().script;
    fakecodec::Seen& seen = state().seen;
    ++seen.writeCalls;
    seen.writeMode = mode;
    seen.dibBytes = record->DIBBytes;
    seen.dibWidth = record->DIBWidth;
    seen.dibHeight = record->DIBHeight;
    seen.dibPadBytes = record->DIBPadBytes;
    seen.dibChannels = record->DIBChannels;
    seen.dibColor = record->DIBColor;
    seen.jpgWidth = record->JPGWidth;
    seen.jpgHeight = record->JPGHeight;
    seen.jquality = record->jquality;
    seen.jpgSizeBytes = record->JPGSizeBytes;
    seen.jpgBytes = record->JPGBytes;
    seen.jpgFileSet = record->JPGFile != nullptr;
    // Emptied first, so a write without a file name does not show the path of the write before it.
    seen.jpgFile[0] = '\0';
    if (record->JPGFile != nullptr) std::strncpy(seen.jpgFile, record->JPGFile, sizeof seen.jpgFile - 1);

    // This runs before the code is looked at, so a failing writeCode still leaves its bytes on
    // disk.
    if (mode == kIjlWriteFileImage && record->JPGFile != nullptr && script.writeBytes > 0)
        writeFile(record->JPGFile, script.writeBytes, script.leaveReadOnly);
    if (mode == kIjlWriteMemoryImage) {
        if (script.writeCode != 0) {
            record->JPGSizeBytes = fakecodec::kScribbledSize;
        } else if (record->JPGBytes != nullptr) {
            // The fill stops at the size the caller gave, while the reported length is the
            // scripted one: with writeBytes 100 and a block of 64, 64 bytes are filled and 100 is
            // reported.
            const int n = script.writeBytes < record->JPGSizeBytes ? script.writeBytes : record->JPGSizeBytes;
            if (n > 0) std::memset(record->JPGBytes, fakecodec::kFillByte, static_cast<std::size_t>(n));
            record->JPGSizeBytes = script.writeBytes;
        }
    }
    return script.writeCode;
}

}  // extern "C"
