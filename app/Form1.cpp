#include "app/Form1.h"

#include <algorithm>
#include <span>

#include "app/Texts.h"
#include "platform/notepad/Placement.h"
#include "platform/runtime/App.h"
#include "platform/runtime/ControlFont.h"
#include "platform/runtime/FileSystem.h"
#include "platform/runtime/MsgBox.h"
#include "platform/runtime/Twips.h"
#include "platform/win32/types/GdiTypes.h"

namespace app {

namespace resources {
extern const unsigned char kCanvasPicture[];
extern const std::size_t kCanvasPictureSize;
extern const unsigned char kWindowIcon[];
extern const std::size_t kWindowIconSize;
}  // namespace resources

namespace {

constexpr COLORREF kBack = RGB(224, 224, 224);
constexpr int kTwips = runtime::kTwipsPerPixel;

// The window's parts in twips around a canvas of the page size: the canvas
// keeps its 2-pixel border, the label and the button stay 4 pixels below
// it, the button's right edge 3 pixels inside the canvas's, and the window
// is never narrower than for 320 x 240, so the label and the button keep
// their room beside each other.
struct Placement {
    int canvasWidth, canvasHeight;
    int rowTop;  // of the label and the button
    int buttonLeft;
    int clientWidth, clientHeight;
};

Placement placement() {
    const runtime::App& app = runtime::App::current();
    Placement p{};
    p.canvasWidth = (app.pageWidth + 4) * kTwips;
    p.canvasHeight = (app.pageHeight + 4) * kTwips;
    p.rowTop = 120 + p.canvasHeight + 60;
    p.buttonLeft = std::max(3360, 120 + p.canvasWidth - 1620);
    p.clientWidth = std::max(5085, 120 + p.canvasWidth + 105);
    p.clientHeight = p.rowTop + 615 + 210;
    return p;
}

runtime::FormLayout layout() {
    const Placement p = placement();
    runtime::FormLayout l;
    l.caption = texts::kCaption;
    l.clientLeft = runtime::twips(705);
    l.clientTop = runtime::twips(10140);
    l.clientWidth = runtime::twips(p.clientWidth);
    l.clientHeight = runtime::twips(p.clientHeight);
    l.backColour = kBack;
    l.iconData = std::span<const unsigned char>(resources::kWindowIcon, resources::kWindowIconSize);
    return l;
}

}  // namespace

Form1::Form1()
    : runtime::Form(layout()), Picture2(add<runtime::PictureBox>(runtime::twips(120), runtime::twips(120),
                                                                 runtime::twips(placement().canvasWidth),
                                                                 runtime::twips(placement().canvasHeight), kBack, 2)),
      Label1(add<runtime::Label>(runtime::twips(120), runtime::twips(placement().rowTop), runtime::twips(2535),
                                 runtime::twips(615), texts::kLabel,
                                 runtime::ControlFont{u"MS Sans Serif", 12, true, 204}, kBack)),
      Command7(add<runtime::CommandButton>(runtime::twips(placement().buttonLeft), runtime::twips(placement().rowTop),
                                           runtime::twips(1575), runtime::twips(615), texts::kStart,
                                           RGB(192, 192, 192))) {
    // The canvas takes the size of the pages: its picture is drawn at that size.
    const runtime::App& app = runtime::App::current();
    Picture2.setPicture(runtime::LoadPictureData(
        std::span<const unsigned char>(resources::kCanvasPicture, resources::kCanvasPictureSize), app.pageWidth,
        app.pageHeight));
    Command7.onClick = [this] { Command7_Click(); };
}

RECT Form1::notepadPlacement() const {
    // The capture region lies 5 columns in from the window's left, 25 from
    // its right, 50 rows down from its top and 5 up from its bottom: W - 1
    // columns and H + 4 rows, of which the canvas keeps H, its last column
    // showing its own picture.
    const runtime::App& app = runtime::App::current();
    const notepad::PageSize page{app.pageWidth, app.pageHeight};
    return RECT{10, 10, 10 + notepad::placedWidth(page), 10 + notepad::placedHeight(page)};
}

void Form1::Form_Load() {
    if (runtime::Dir(texts::kLibraryPath, runtime::kAttrNormal) != texts::kLibraryName)
        runtime::MsgBox(texts::kLibraryMissing);
    // From here on every error is ignored and the next step runs.
    const std::u16string dcim = runtime::App::current().path + u"\\DCIM";
    try {
        runtime::MkDir(dcim);
    } catch (const runtime::RuntimeError&) {}
    try {
        runtime::MkDir(dcim + u"\\100MEDIA");
    } catch (const runtime::RuntimeError&) {}
}

void Form1::Form_Unload(int& /*cancel*/) {
    runtime::MsgBox(std::u16string(texts::kFeedback) + u" " + texts::kFeedbackAddress);
    // A close in the middle of a run lets the current page finish first.
    if (running_) closeRequested_ = true;
}

}  // namespace app
