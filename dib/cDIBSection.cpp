// The buffer's life: creation, release and the size properties.
#include "dib/cDIBSection.h"

#include "platform/runtime/Conversions.h"
#include "platform/win32/gdi32.h"

namespace dib {

namespace {

constexpr DWORD kInfoHeaderSize = 40;
constexpr WORD kBitsPerPixel = 24;

}  // namespace

cDIBSection::~cDIBSection() { ClearUp(); }

// The old buffer is released first, so its pixels are gone even when the new size is refused.
runtime::Boolean cDIBSection::Create(std::int32_t lWidth, std::int32_t lHeight) {
    ClearUp();
    hdc_ = CreateCompatibleDC(0);
    if (hdc_ == 0) return runtime::False;
    runtime::Boolean made = runtime::False;
    try {
        // The size check throws before hDib_ or bits_ is set, so only the DC has to be undone.
        made = CreateDIB(hdc_, lWidth, lHeight, hDib_);
    } catch (...) {
        // An overflow in the size arithmetic: leave no DC behind.
        DeleteDC(hdc_);
        hdc_ = 0;
        throw;
    }
    if (made == runtime::True) {
        displacedBitmap_ = SelectObject(hdc_, hDib_);
        return runtime::True;
    }
    DeleteDC(hdc_);
    hdc_ = 0;
    return runtime::False;
}

runtime::Boolean cDIBSection::CreateDIB(HDC lhDC, std::int32_t lWidth, std::int32_t lHeight, HBITMAP& hDib) {
    BITMAPINFOHEADER& h = header_.bmiHeader;
    h.biSize = kInfoHeaderSize;
    h.biWidth = lWidth;
    h.biHeight = lHeight;
    h.biPlanes = 1;
    h.biBitCount = kBitsPerPixel;
    h.biCompression = BI_RGB;
    // BytesPerScanLine reads biWidth from the header, so the width must be set before this line.
    // For 5 × 4 pixels the product is 16 × 4 = 64 bytes.
    const std::int32_t sizeImage = runtime::checkedInt32(static_cast<std::int64_t>(BytesPerScanLine()) * h.biHeight);
    h.biSizeImage = static_cast<DWORD>(sizeImage);
    void* bits = nullptr;
    hDib = CreateDIBSection(lhDC, &header_, DIB_RGB_COLORS, &bits, 0, 0);
    bits_ = static_cast<std::uint8_t*>(bits);
    return runtime::toBoolean(hDib != 0);
}

void cDIBSection::ClearUp() {
    if (hdc_ != 0) {
        if (hDib_ != 0) {
            // GDI does not delete a bitmap that is still selected into a DC, so the displaced one
            // goes back in first.
            SelectObject(hdc_, displacedBitmap_);
            DeleteObject(hDib_);
        }
        DeleteDC(hdc_);
    }
    // With the handles at 0 a repeated call does nothing, as when the destructor follows an
    // explicit ClearUp.
    hdc_ = 0;
    hDib_ = 0;
    displacedBitmap_ = 0;
    bits_ = nullptr;
}

std::int32_t cDIBSection::BytesPerScanLine() const {
    // Width × 3 + 3 with the two lowest bits cleared, each step checked.
    const std::int32_t rowBytes = runtime::checkedInt32(static_cast<std::int64_t>(header_.bmiHeader.biWidth) * 3);
    // Width 5 gives 15 + 3 = 18, cleared to 16; width 4 gives 12 + 3 = 15, cleared to 12. Width
    // 715827882 passes the first check with 2147483646 and overflows here.
    const std::int32_t rounded = runtime::checkedInt32(static_cast<std::int64_t>(rowBytes) + 3);
    return rounded & ~std::int32_t{3};
}

std::int32_t cDIBSection::Width() const { return header_.bmiHeader.biWidth; }

std::int32_t cDIBSection::Height() const { return header_.bmiHeader.biHeight; }

}  // namespace dib
