// The library's four calls: check the record, pick the operation from the
// mode, and hand over to the encoder, the decoder and the file layer.
#include "platform/ijl/ijl.h"

#include <cstring>
#include <limits>
#include <new>
#include <span>
#include <vector>

#include "platform/ijl/BgrPicture.h"
#include "platform/ijl/Decoder.h"
#include "platform/ijl/EncodeAhead.h"
#include "platform/ijl/Encoder.h"
#include "platform/ijl/ExifBlock.h"
#include "platform/ijl/FileIo.h"
#include "platform/win32/Machine.h"
#include "platform/win32/kernel/CodecSettings.h"
#include "platform/win32/kernel32.h"

namespace {

// Written at the start of jprops by ijlInit and wiped by ijlFree, so a record
// that is zeroed, never initialised or already released is told apart.
constexpr unsigned char kLiveMarker[8] = {'f', 'o', 'l', 'i', 'j', 'l', 0x11, 0x01};

bool isLive(const JPEG_CORE_PROPERTIES& record) {
    return std::memcmp(record.jprops, kLiveMarker, sizeof kLiveMarker) == 0;
}

// The null test has to come first, because isLive reads through the pointer.
IjlStatus checkRecord(const JPEG_CORE_PROPERTIES* record) {
    if (record == nullptr) {
        return kIjlNullRecord;
    }
    return isLive(*record) ? kIjlOk : kIjlNotInitialised;
}

// Shared by reading and writing, so the pixel fields follow the same rules in both directions. The
// picture is filled in only after every check has passed, and it borrows DIBBytes instead of
// copying the pixels, so the caller's block must stay in place until the operation ends.
IjlStatus describePixels(const JPEG_CORE_PROPERTIES& record, ijl::BgrPicture& picture) {
    if (record.DIBColor != kIjlColorBgr || record.DIBChannels != 3) {
        return kIjlUnsupported;
    }
    if (record.DIBBytes == nullptr) {
        return kIjlNullPointer;
    }
    // The smallest 32-bit height is refused because it has no positive counterpart: negating it
    // below would overflow.
    if (record.DIBWidth <= 0 || record.DIBHeight == 0 || record.DIBHeight == std::numeric_limits<std::int32_t>::min() ||
        record.DIBPadBytes < 0) {
        return kIjlInvalidSize;
    }
    picture.bytes = record.DIBBytes;
    picture.width = record.DIBWidth;
    // The sign of DIBHeight carries only the row order. A DIBHeight of -480 becomes height 480
    // with bottomUp set, while 480 gives the same height with bottomUp clear.
    picture.height = record.DIBHeight < 0 ? -record.DIBHeight : record.DIBHeight;
    picture.padBytes = static_cast<std::size_t>(record.DIBPadBytes);
    picture.bottomUp = record.DIBHeight < 0;
    return kIjlOk;
}

IjlStatus decodeColorOf(const JPEG_CORE_PROPERTIES& record, ijl::DecodeColor& color) {
    switch (record.JPGColor) {
    case kIjlColorYCbCr:
        color = ijl::DecodeColor::Colour;
        return kIjlOk;
    case kIjlColorGrey:
        color = ijl::DecodeColor::Grey;
        return kIjlOk;
    default:
        return kIjlUnsupported;
    }
}

// The JPEG data of a read: the caller's block, or the file read into memory.
struct JpegInput {
    std::vector<unsigned char> fileContents;
    // For a file this views fileContents, so the two belong together: a copied JpegInput would
    // still point into the original's vector. For a memory read it views the caller's block and
    // fileContents stays empty.
    std::span<const unsigned char> data;
};

IjlStatus loadInput(const JPEG_CORE_PROPERTIES& record, bool fromFile, JpegInput& input) {
    if (fromFile) {
        if (record.JPGFile == nullptr) {
            return kIjlNullPointer;
        }
        const IjlStatus status = ijl::readWholeFile(record.JPGFile, input.fileContents);
        // The view is taken after the read, since filling the vector can move its storage. It is
        // set even when the read failed, so callers must test the status before using it.
        input.data = input.fileContents;
        return status;
    }
    if (record.JPGBytes == nullptr) {
        return kIjlNullPointer;
    }
    if (record.JPGSizeBytes <= 0) {
        return kIjlInvalidSize;
    }
    input.data = std::span<const unsigned char>(record.JPGBytes, static_cast<std::size_t>(record.JPGSizeBytes));
    return kIjlOk;
}

// Needs none of the DIB fields, so a caller can ask for the size first and then allocate its pixel
// block. The JPG fields change only when the header was read successfully.
IjlStatus readParameters(JPEG_CORE_PROPERTIES& record, bool fromFile) {
    JpegInput input;
    IjlStatus status = loadInput(record, fromFile, input);
    if (status != kIjlOk) {
        return status;
    }
    ijl::JpegHeader header;
    status = ijl::readJpegHeader(input.data, header);
    if (status == kIjlOk) {
        record.JPGWidth = header.width;
        record.JPGHeight = header.height;
        record.JPGChannels = header.channels;
    }
    return status;
}

// The record's own fields are checked before the input is loaded, so a bad pixel description or
// colour is reported without reading the file. JPGWidth and JPGHeight are not consulted here.
IjlStatus readPicture(JPEG_CORE_PROPERTIES& record, bool fromFile) {
    ijl::BgrPicture target;
    IjlStatus status = describePixels(record, target);
    if (status != kIjlOk) {
        return status;
    }
    ijl::DecodeColor color = ijl::DecodeColor::Colour;
    status = decodeColorOf(record, color);
    if (status != kIjlOk) {
        return status;
    }
    JpegInput input;
    status = loadInput(record, fromFile, input);
    if (status != kIjlOk) {
        return status;
    }
    return ijl::decodeJpeg(input.data, color, target);
}

// The Exif block the machine's owner asked file pictures to carry, dated now
// by the machine's clock (which the program sets to the picture's date);
// empty when none was asked for.
std::vector<unsigned char> exifFor(win32::Machine* machine, const ijl::BgrPicture& picture) {
    if (machine == nullptr || !win32::codecSettings(*machine).exif) return {};
    SYSTEMTIME now{};
    GetLocalTime(&now);
    return ijl::exifBody(now, picture.width, picture.height);
}

IjlStatus writePicture(JPEG_CORE_PROPERTIES& record, bool toFile) {
    ijl::BgrPicture source;
    const IjlStatus status = describePixels(record, source);
    if (status != kIjlOk) {
        return status;
    }
    // The comparison uses the height without its sign: a bottom-up picture with DIBHeight -480
    // needs JPGHeight 480, not -480.
    if (record.JPGWidth != source.width || record.JPGHeight != source.height) {
        return kIjlSizeMismatch;
    }
    if (record.jquality < 1 || record.jquality > 100) {
        return kIjlInvalidQuality;
    }
    if (toFile) {
        if (record.JPGFile == nullptr) {
            return kIjlNullPointer;
        }
        win32::Machine* machine = win32::Machine::current();
        const std::vector<unsigned char> exif = exifFor(machine, source);
        // Applied to the result of either encoding route below. A failed encoding passes through
        // with its own status, and with no Exif block the data stays as encoded. It holds exif by
        // reference, so it must not run after this function has returned.
        const auto withExif = [&exif](IjlStatus encoded, std::vector<unsigned char>& data) {
            if (encoded != kIjlOk || exif.empty()) return encoded;
            return ijl::insertAfterJfifHeader(data, exif) ? kIjlOk : kIjlEncoderFailed;
        };
        if (machine != nullptr && ijl::encodingAhead(*machine, source, record.jquality)) {
            // Being compressed already: the file is opened meanwhile.
            const int quality = record.jquality;
            // If the data compressed ahead cannot be taken, the picture is encoded here instead,
            // so the caller still gets its file. By this point the file is already open, so a
            // failure in this callback ends with the file deleted.
            return ijl::writeWholeFile(record.JPGFile, [&](std::vector<unsigned char>& data) {
                return withExif(
                    ijl::takeEncodedAhead(*machine, data) ? kIjlOk : ijl::encodeToBuffer(source, quality, data), data);
            });
        }
        std::vector<unsigned char> data;
        const IjlStatus encoded = withExif(ijl::encodeToBuffer(source, record.jquality, data), data);
        // On this route encoding is finished before the file is touched, so an encoding failure
        // leaves a file already at that path as it was.
        return encoded != kIjlOk ? encoded : ijl::writeWholeFile(record.JPGFile, data);
    }
    if (record.JPGBytes == nullptr) {
        return kIjlNullPointer;
    }
    // Unlike a memory read, a capacity of zero passes this check; whether the data fits is left to
    // encodeIntoBlock.
    if (record.JPGSizeBytes < 0) {
        return kIjlInvalidSize;
    }
    std::size_t length = 0;
    const IjlStatus encoded = ijl::encodeIntoBlock(source, record.jquality, record.JPGBytes,
                                                   static_cast<std::size_t>(record.JPGSizeBytes), length);
    // JPGSizeBytes is the capacity going in and the data length coming out. After 42000 bytes are
    // written into a 100000-byte block it holds 42000, so a caller reusing the record must set it
    // back to 100000 or the next write is limited to 42000.
    if (encoded == kIjlOk) {
        record.JPGSizeBytes = static_cast<std::int32_t>(length);  // never more than the capacity
    }
    return encoded;
}

}  // namespace

extern "C" {

int ijlInit(JPEG_CORE_PROPERTIES* record) {
    if (record == nullptr) {
        return kIjlNullRecord;
    }
    // Clears the whole record, so this must precede the defaults and the marker. Calling ijlInit
    // on a record in use also drops the pointers and sizes its caller had set.
    std::memset(record, 0, sizeof *record);
    record->DIBChannels = 3;
    record->DIBColor = kIjlColorBgr;
    record->JPGChannels = 3;
    record->JPGColor = kIjlColorYCbCr;
    record->jquality = kIjlDefaultQuality;
    std::memcpy(record->jprops, kLiveMarker, sizeof kLiveMarker);
    return kIjlOk;
}

int ijlFree(JPEG_CORE_PROPERTIES* record) {
    const IjlStatus status = checkRecord(record);
    if (status != kIjlOk) {
        return status;
    }
    // Only the library's state is wiped. The pixel block, the JPEG block and the other fields
    // remain the caller's, and the record needs ijlInit before its next use.
    std::memset(record->jprops, 0, sizeof record->jprops);
    return kIjlOk;
}

int ijlRead(JPEG_CORE_PROPERTIES* record, int mode) {
    const IjlStatus status = checkRecord(record);
    if (status != kIjlOk) {
        return status;
    }
    // The vectors used underneath can throw when memory runs out; the exception is turned into a
    // status here so that it does not pass through the C interface.
    try {
        switch (mode) {
        case kIjlReadFileParams:
            return readParameters(*record, true);
        case kIjlReadMemoryParams:
            return readParameters(*record, false);
        case kIjlReadFileImage:
            return readPicture(*record, true);
        case kIjlReadMemoryImage:
            return readPicture(*record, false);
        default:
            return kIjlInvalidMode;
        }
    } catch (const std::bad_alloc&) {
        return kIjlOutOfMemory;
    }
}

int ijlWrite(JPEG_CORE_PROPERTIES* record, int mode) {
    const IjlStatus status = checkRecord(record);
    if (status != kIjlOk) {
        return status;
    }
    try {
        // Read and write modes share no values, so a read mode such as 2 passed here ends in
        // kIjlInvalidMode before any other field is looked at.
        switch (mode) {
        case kIjlWriteFileImage:
            return writePicture(*record, true);
        case kIjlWriteMemoryImage:
            return writePicture(*record, false);
        default:
            return kIjlInvalidMode;
        }
    } catch (const std::bad_alloc&) {
        return kIjlOutOfMemory;
    }
}
}
