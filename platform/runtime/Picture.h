// The runtime's picture object: a GDI bitmap it owns. Its default property
// is the bitmap's handle.
#pragma once

#include <memory>
#include <span>
#include <string>

#include "platform/win32/types/BaseTypes.h"

namespace runtime {

class PictureObject {
public:
    // Takes ownership of the bitmap when `owns` is set.
    PictureObject(HBITMAP bitmap, bool owns);
    ~PictureObject();
    PictureObject(const PictureObject&) = delete;
    PictureObject& operator=(const PictureObject&) = delete;

    HBITMAP Handle() const { return bitmap_; }
    int width() const;
    int height() const;

private:
    HBITMAP bitmap_;
    bool owns_;
};

// Nothing is a null pointer.
using Picture = std::shared_ptr<PictureObject>;

// Loads a Windows bitmap or JPEG file, told apart by content, as a bitmap in
// the screen's format. Errors: 53 and 76 for a missing file or folder, 481
// for content that is no picture.
Picture LoadPicture(const std::u16string& path);
// The same for picture data already in memory (a form's own pictures).
Picture LoadPictureData(std::span<const unsigned char> bytes);
// The same, drawn at width x height when the picture is of another size.
Picture LoadPictureData(std::span<const unsigned char> bytes, int width, int height);
// Writes the picture as a 24-bit Windows bitmap file, replacing one that is there.
void SavePicture(const Picture& picture, const std::u16string& path);

}  // namespace runtime
