// The JPEG readers: the codec reads the picture's size, the buffer is made
// anew at that size, and the codec decodes straight into its pixels.
// Failures are told in a message box and end in False; at most one message
// a call.
#include <string>
#include <string_view>
#include <vector>

#include "jpeg/CodecRecord.h"
#include "jpeg/mJPEGLibrary.h"
#include "platform/runtime/Conversions.h"
#include "platform/runtime/MsgBox.h"
#include "platform/win32/Machine.h"
#include "platform/win32/kernel/CodePage.h"

namespace jpeg {

namespace {

constexpr std::u16string_view kInitFailed = u"Failed to initialise the IJL library: ";
constexpr std::u16string_view kParamsFailed = u"Failed to read JPG";
// The memory reader shows the same text.
constexpr std::u16string_view kImageFailed = u"Cannot read Image Data from file.";

void tell(std::u16string_view text) { runtime::MsgBox(std::u16string(text), runtime::kMsgBoxExclamation); }

std::u16string withCode(std::u16string_view text, int code) {
    std::u16string message(text);
    message += win32::utf8ToUtf16(std::to_string(code));
    return message;
}

std::string toAnsi(std::u16string_view text) {
    win32::Machine* machine = win32::Machine::current();
    return machine != nullptr ? machine->codePage().toAnsi(text) : win32::utf16ToUtf8(text);
}

// The steps after the source is set: parameters, the buffer, the picture.
// The record is released on every way out, an error from Create included.
runtime::Boolean decodeInto(CodecRecord& record, dib::cDIBSection& dibImage, int paramsMode, int imageMode) {
    runtime::Boolean result = runtime::False;
    if (ijlRead(record.get(), paramsMode) != 0) {
        tell(kParamsFailed);
        record.release();
        return result;
    }
    record->JPGColor = record->JPGChannels == 1 ? kJpegColorGrey : kJpegColorYCbCr;

    const std::int32_t width = record->JPGWidth;
    const std::int32_t height = record->JPGHeight;
    if (dibImage.Create(width, height) == runtime::True) {
        record->DIBWidth = width;
        record->DIBPadBytes = runtime::checkedInt32(static_cast<std::int64_t>(dibImage.BytesPerScanLine()) -
                                                    static_cast<std::int64_t>(width) * 3);
        // Negative: the buffer's rows lie bottom-up.
        record->DIBHeight = runtime::checkedInt32(-static_cast<std::int64_t>(height));
        record->DIBChannels = 3;
        record->DIBBytes = dibImage.DIBSectionBitsPtr();
        if (ijlRead(record.get(), imageMode) == 0) {
            result = runtime::True;
        } else {
            tell(kImageFailed);
        }
    }
    record.release();
    return result;
}

}  // namespace

runtime::Boolean ReadJpegFile(dib::cDIBSection& dibImage, std::u16string sPath) {
    CodecRecord record;
    const int initCode = record.init();
    if (initCode != 0) {
        tell(withCode(kInitFailed, initCode));
        return runtime::False;
    }
    const std::string path = toAnsi(sPath);
    std::vector<char> nameCopy(path.begin(), path.end());
    nameCopy.push_back('\0');
    record->JPGFile = nameCopy.data();
    return decodeInto(record, dibImage, kReadFileParams, kReadFileImage);
}

runtime::Boolean ReadJpegBuffer(dib::cDIBSection& dibImage, const std::uint8_t* lDataAddress, std::int32_t lDataSize) {
    CodecRecord record;
    const int initCode = record.init();
    if (initCode != 0) {
        tell(withCode(kInitFailed, initCode));
        return runtime::False;
    }
    // The record's field is not const, but a read never writes through it.
    record->JPGBytes = const_cast<std::uint8_t*>(lDataAddress);
    record->JPGSizeBytes = lDataSize;
    return decodeInto(record, dibImage, kReadMemoryParams, kReadMemoryImage);
}

}  // namespace jpeg
