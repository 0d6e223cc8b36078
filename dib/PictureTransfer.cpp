// Moving pixels between the buffer and other GDI surfaces. All copying goes
// through BitBlt on the buffer's own DC, so GDI converts between formats.
#include "dib/cDIBSection.h"

#include "platform/runtime/Error.h"
#include "platform/win32/gdi32.h"
#include "platform/win32/user32.h"

namespace dib {

namespace {

// The first 24 bytes of BITMAP hold its size and format; the bits pointer
// after them is not asked for.
constexpr int kBitmapDescriptionBytes = 24;

}  // namespace

void cDIBSection::PaintPicture(HDC lhDC, std::int32_t lDestLeft, std::int32_t lDestTop, std::int32_t lDestWidth,
                               std::int32_t lDestHeight, std::int32_t lSrcLeft, std::int32_t lSrcTop, DWORD eRop) {
    if (lDestWidth < 0) lDestWidth = Width();
    if (lDestHeight < 0) lDestHeight = Height();
    BitBlt(lhDC, lDestLeft, lDestTop, lDestWidth, lDestHeight, hdc_, lSrcLeft, lSrcTop, eRop);
}

void cDIBSection::LoadPictureBlt(HDC lhDC, std::int32_t lSrcLeft, std::int32_t lSrcTop, std::int32_t lSrcWidth,
                                 std::int32_t lSrcHeight, DWORD eRop) {
    // The buffer's own size, not the source's.
    if (lSrcWidth < 0) lSrcWidth = Width();
    if (lSrcHeight < 0) lSrcHeight = Height();
    BitBlt(hdc_, 0, 0, lSrcWidth, lSrcHeight, lhDC, lSrcLeft, lSrcTop, eRop);
}

void cDIBSection::CreateFromPicture(const runtime::Picture& picThis) {
    if (!picThis) runtime::raiseError(runtime::err::kObjectNotSet);

    BITMAP description{};
    GetObjectA(picThis->Handle(), kBitmapDescriptionBytes, &description);
    if (Create(description.bmWidth, description.bmHeight) != runtime::True) return;

    const HWND desktop = GetDesktopWindow();
    const HDC screenDC = GetDC(desktop);
    if (screenDC == 0) return;
    const HDC tempDC = CreateCompatibleDC(screenDC);
    ReleaseDC(desktop, screenDC);
    if (tempDC == 0) return;

    const HGDIOBJ previous = SelectObject(tempDC, picThis->Handle());
    LoadPictureBlt(tempDC, 0, 0, -1, -1, SRCCOPY);
    SelectObject(tempDC, previous);
    DeleteDC(tempDC);
}

}  // namespace dib
