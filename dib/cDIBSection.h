// The system's image buffer: a 24-bit DIB section kept selected into a
// memory device context of its own, so that the same pixels can be drawn on
// through GDI (hdc) and read or written in memory (DIBSectionBitsPtr).
//
// Pixel layout: three bytes a pixel (blue, green, red); rows bottom-up, so
// memory row 0 is the picture's bottom row; each row BytesPerScanLine bytes,
// that is Width × 3 raised to the next multiple of 4.
//
// States: Empty (hdc, hDib, DIBSectionBitsPtr all 0) or Created. The header
// keeps the size last given to CreateDIB, also after ClearUp or a failed
// Create, so Width, Height and BytesPerScanLine go on reporting it.
//
// Zero and negative sizes: Create passes the size to CreateDIBSection as it
// is. The machine's DIB sections are bottom-up only and refuse a width or
// height of 0 or less, so such a Create returns False, the buffer is Empty
// and the header records the size that was asked for.
//
// Size arithmetic (Width × 3 + 3, BytesPerScanLine × Height) is signed 32-bit
// and raises Overflow (error 6) rather than wrapping. When that happens inside
// Create, the device context it has just made is deleted again before the
// error goes on, so the buffer is Empty then as well.
//
// Instances are reference objects held by std::shared_ptr; the last holder's
// release runs ClearUp. Copies are refused: two owners of one DC and DIB
// section would delete them twice.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/runtime/Boolean.h"
#include "platform/runtime/Picture.h"
#include "platform/win32/types/GdiTypes.h"

namespace dib {

class cDIBSection {
public:
    cDIBSection() = default;
    ~cDIBSection();
    cDIBSection(const cDIBSection&) = delete;
    cDIBSection& operator=(const cDIBSection&) = delete;

    // Puts a copy of the picture on the clipboard as one bitmap in the
    // screen's format (CF_BITMAP), which the clipboard then owns; True only
    // when the clipboard took it. Only the bitmap form is offered: any bAsDIB
    // other than False (the default) shows a message and copies nothing.
    runtime::Boolean CopyToClipboard(runtime::Boolean bAsDIB = runtime::True);
    // Fills the header, makes the DIB section for lhDC and records its pixel
    // pointer; hDib receives the section's handle, 0 on failure.
    runtime::Boolean CreateDIB(HDC lhDC, std::int32_t lWidth, std::int32_t lHeight, HBITMAP& hDib);
    // Makes the buffer anew at the picture's size and copies the picture in.
    // A null picture raises error 91 before the buffer is touched.
    void CreateFromPicture(const runtime::Picture& picThis);
    // Makes the buffer anew at lWidth × lHeight pixels; True when Created.
    runtime::Boolean Create(std::int32_t lWidth, std::int32_t lHeight);

    std::int32_t BytesPerScanLine() const;
    std::int32_t Width() const;
    std::int32_t Height() const;

    // Copies from lhDC into the buffer's top-left corner; a negative size
    // stands for the buffer's own.
    void LoadPictureBlt(HDC lhDC, std::int32_t lSrcLeft = 0, std::int32_t lSrcTop = 0, std::int32_t lSrcWidth = -1,
                        std::int32_t lSrcHeight = -1, DWORD eRop = SRCCOPY);
    // Copies the buffer into lhDC; a negative size stands for the buffer's own.
    void PaintPicture(HDC lhDC, std::int32_t lDestLeft = 0, std::int32_t lDestTop = 0, std::int32_t lDestWidth = -1,
                      std::int32_t lDestHeight = -1, std::int32_t lSrcLeft = 0, std::int32_t lSrcTop = 0,
                      DWORD eRop = SRCCOPY);

    HDC hdc() const { return hdc_; }
    HBITMAP hDib() const { return hDib_; }
    // A host pointer stands for the 32-bit address of the pixel memory.
    std::uint8_t* DIBSectionBitsPtr() const { return bits_; }

    // Overwrites every pixel with noise after reseeding the runtime's random
    // source from the time of day: grey (one draw for all three bytes) or
    // colour (blue 0, green and red drawn apart). The spare bytes at the end
    // of each row keep their values. A buffer without pixel memory, whatever
    // size its header still records, is not written at all: the call then
    // only reseeds.
    void RandomiseBits(runtime::Boolean bGray = runtime::False);
    // Releases the DIB section and the memory device context.
    void ClearUp();
    // A new buffer of lNewWidth × lNewHeight pixels (height first) holding
    // this picture: a plain copy at the same size, a bilinear resampling
    // otherwise. This buffer is only read.
    //  - A size that Create refuses: no object (nullptr), no error.
    //  - Resampling a source 1 pixel wide or high, or one never created
    //    (0 × 0), raises error 9 before any pixel is written; no object.
    //  - A buffer that holds no pixel memory while its header records a size
    //    other than 0 × 0 (after ClearUp or a failed Create): no object and
    //    no error; no GDI object is made.
    // On every way out without a result the new buffer is already released.
    std::shared_ptr<cDIBSection> Resample(std::int32_t lNewHeight, std::int32_t lNewWidth);

    // The header handed to CreateDIBSection, for inspection.
    const BITMAPINFO& header() const { return header_; }

private:
    // Fills cDibTo, already created at its final size, from this buffer.
    void ResampleInto(cDIBSection& cDibTo);

    HBITMAP hDib_ = 0;
    HBITMAP displacedBitmap_ = 0;  // the DC's own bitmap, put back before the section is deleted
    HDC hdc_ = 0;
    std::uint8_t* bits_ = nullptr;
    BITMAPINFO header_{};
};

}  // namespace dib
