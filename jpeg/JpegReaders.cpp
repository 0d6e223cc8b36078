// The JPEG readers: the codec reads the picture's size, the buffer is made
// anew at that size, and the codec decodes straight into its pixels.
// Failures are told in a message box and end in False; at most one message
// a call.
#include <string>
#include <string_view>

#include "jpeg/CodecRecord.h"
#include "jpeg/CodecText.h"
#include "jpeg/mJPEGLibrary.h"
#include "platform/runtime/MsgBox.h"

namespace jpeg {

namespace {

constexpr std::u16string_view kParamsFailed = u"Failed to read JPG";
// The memory reader shows the same text.
constexpr std::u16string_view kImageFailed = u"Cannot read Image Data from file.";

void tell(std::u16string_view text) { runtime::MsgBox(std::u16string(text), runtime::kMsgBoxExclamation); }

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
        record.describePixels(width, height, dibImage);
        record->DIBChannels = 3;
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
    record.setFileName(toAnsi(sPath));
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
