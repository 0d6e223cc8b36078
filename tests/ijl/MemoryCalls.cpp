/*
 * Runs each memory mode of the module as one call on a record local to the function. The helpers
 * point the record at the caller's bytes and pixels, make a single read or write, and copy out
 * what the module left in the fields. The vector overloads forward to the pointer versions, so
 * both behave alike.
 */
#include "tests/ijl/MemoryCalls.h"

#include "tests/ijl/IjlModule.h"

namespace ijltest {

Encoded writeMemory(Dib& dib, int quality, std::size_t capacity) {
    Encoded result;
    std::vector<unsigned char> block(capacity);
    Record record;
    record.describePixels(dib);
    record->JPGWidth = dib.width;
    record->JPGHeight = dib.height;
    record->JPGBytes = block.data();
    record->JPGSizeBytes = static_cast<std::int32_t>(capacity);
    record->jquality = quality;
    result.status = ijl().write(record.get(), kIjlWriteMemoryImage);
    if (result.status == kIjlOk) {
        // On success the module has replaced the capacity in JPGSizeBytes with the encoded length,
        // so the block is cut to it; after a failure jpeg stays empty.
        block.resize(static_cast<std::size_t>(record->JPGSizeBytes));
        result.jpeg = std::move(block);
    }
    return result;
}

Parameters readMemoryParameters(unsigned char* data, std::size_t size) {
    Parameters result;
    Record record;
    record->JPGBytes = data;
    record->JPGSizeBytes = static_cast<std::int32_t>(size);
    result.status = ijl().read(record.get(), kIjlReadMemoryParams);
    // Copied whatever the status, so a caller checks status before using them.
    result.width = record->JPGWidth;
    result.height = record->JPGHeight;
    result.channels = record->JPGChannels;
    return result;
}

Parameters readMemoryParameters(std::vector<unsigned char>& jpeg) {
    return readMemoryParameters(jpeg.data(), jpeg.size());
}

int readMemoryPicture(unsigned char* data, std::size_t size, Dib& target, int jpgColor) {
    Record record;
    record->JPGBytes = data;
    record->JPGSizeBytes = static_cast<std::int32_t>(size);
    record->JPGColor = jpgColor;
    record->DIBChannels = 3;
    record.describePixels(target);
    return ijl().read(record.get(), kIjlReadMemoryImage);
}

int readMemoryPicture(std::vector<unsigned char>& jpeg, Dib& target, int jpgColor) {
    return readMemoryPicture(jpeg.data(), jpeg.size(), target, jpgColor);
}

}  // namespace ijltest
