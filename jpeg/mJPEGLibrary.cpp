// The JPEG writers: the buffer's pixels go to the codec library in place,
// without a copy.
#include "jpeg/mJPEGLibrary.h"

#include <string>
#include <string_view>

#include "jpeg/CodecRecord.h"
#include "jpeg/CodecText.h"
#include "platform/runtime/App.h"
#include "platform/runtime/Error.h"
#include "platform/runtime/FileSystem.h"
#include "platform/win32/kernel32.h"

namespace jpeg {

namespace {

constexpr std::u16string_view kSaveFailed = u"Failed to save to JPG ";
constexpr int kReopenFlags = OF_WRITE | OF_SHARE_DENY_WRITE;
static_assert(kReopenFlags == 33);

[[noreturn]] void raiseCodecError(std::u16string_view description, int code, std::string detail = {}) {
    runtime::raiseError(kErrCodec, runtime::App::current().exeName + u".mJPEGLibrary", withCode(description, code),
                        std::move(detail));
}

// What a failed file write of the library meant here, and the file's own
// failure when the library met one.
std::string writeFailure(int code, std::uint64_t mark) {
    std::string meaning;
    switch (code) {
    case -10:
        meaning = "the library could not create the JPEG file";
        break;
    case -12:
        meaning = "the library could not write the whole JPEG file";
        break;
    default:
        meaning = "the library could not encode the picture";
        break;
    }
    meaning = "the codec's " + std::to_string(code) + ": " + meaning;
    const std::string file = runtime::fileFailureSince(mark);
    return file.empty() ? meaning : file + " (" + meaning + ")";
}

void describeJpeg(JPEG_CORE_PROPERTIES& record, const dib::cDIBSection& dibImage, std::int32_t quality) {
    record.JPGWidth = dibImage.Width();
    record.JPGHeight = dibImage.Height();
    record.jquality = quality;
}

// What FindFirstFileA reports of a file before anything is written.
struct EarlierFile {
    bool found = false;
    DWORD attributes = 0;
    FILETIME creation{};
    FILETIME lastAccess{};
    FILETIME lastWrite{};
};

EarlierFile lookUp(const std::string& path) {
    EarlierFile earlier;
    WIN32_FIND_DATAA data{};
    const HANDLE search = FindFirstFileA(path.c_str(), &data);
    if (search == INVALID_HANDLE_VALUE) return earlier;
    FindClose(search);
    earlier.found = true;
    earlier.attributes = data.dwFileAttributes;
    earlier.creation = data.ftCreationTime;
    earlier.lastAccess = data.ftLastAccessTime;
    earlier.lastWrite = data.ftLastWriteTime;
    return earlier;
}

// Gives the new file the earlier one's times and attributes. A file that
// cannot be reopened keeps its own; the other results are not looked at.
void carryOver(const std::string& path, const EarlierFile& earlier) {
    const HFILE file = _lopen(path.c_str(), kReopenFlags);
    if (file == HFILE_ERROR) return;
    SetFileTime(static_cast<HANDLE>(file), &earlier.creation, &earlier.lastAccess, &earlier.lastWrite);
    _lclose(file);
    SetFileAttributesA(path.c_str(), earlier.attributes);
}

}  // namespace

runtime::Boolean WriteJpegFile(dib::cDIBSection& dibImage, std::u16string sPath, std::int32_t lJpegQuality) {
    CodecRecord record;
    const int initCode = record.init();
    if (initCode != 0) raiseCodecError(kInitFailed, initCode);

    const std::string target = toAnsi(sPath);
    const EarlierFile earlier = lookUp(target);

    // The earlier file is not deleted before the write: a failed encode or a
    // full disk would lose it with nothing in its place. The library writes
    // beside it instead, and only a complete new file replaces the earlier
    // one, in one rename.
    record.describePixels(dibImage.Width(), dibImage.Height(), dibImage);
    describeJpeg(*record.get(), dibImage, lJpegQuality);
    int writeCode = 0;
    std::string why;
    const auto write = [&](const std::string& pending) {
        record.setFileName(pending);
        const std::uint64_t mark = runtime::fileFailureMark();
        writeCode = ijlWrite(record.get(), kWriteFileImage);
        if (writeCode != 0) why = writeFailure(writeCode, mark);
        return writeCode == 0;
    };
    DWORD moveError = ERROR_SUCCESS;
    switch (runtime::SaveBeside(sPath, write, moveError)) {
    case win32::files::BesideResult::InPlace:
        break;
    case win32::files::BesideResult::WriteFailed:
        record.release();
        raiseCodecError(kSaveFailed, writeCode, std::move(why));
    case win32::files::BesideResult::MoveFailed:
        // An earlier file that cannot be replaced (read-only, a folder) fails
        // the way its deletion would, and stays as it was.
        record.release();
        runtime::raiseFileError(moveError);
    }

    if (earlier.found) carryOver(target, earlier);
    record.release();
    return runtime::True;
}

runtime::Boolean WriteJpegBuffer(dib::cDIBSection& dibImage, std::uint8_t* lDataAddress, std::int32_t& lDataSize,
                                 std::int32_t lJpegQuality) {
    CodecRecord record;
    const int initCode = record.init();
    if (initCode != 0) raiseCodecError(kInitFailed, initCode);

    record.describePixels(dibImage.Width(), dibImage.Height(), dibImage);
    describeJpeg(*record.get(), dibImage, lJpegQuality);
    record->JPGBytes = lDataAddress;
    record->JPGSizeBytes = lDataSize;

    const int writeCode = ijlWrite(record.get(), kWriteMemoryImage);
    if (writeCode != 0) {
        record.release();
        raiseCodecError(kSaveFailed, writeCode);
    }
    lDataSize = record->JPGSizeBytes;
    record.release();
    return runtime::True;
}

}  // namespace jpeg
