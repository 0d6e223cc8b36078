#include "app/Form1.h"

#include <span>

#include "app/Texts.h"
#include "platform/runtime/App.h"
#include "platform/runtime/FileSystem.h"
#include "platform/runtime/MsgBox.h"

namespace app {

namespace resources {
extern const unsigned char kCanvasPicture[];
extern const std::size_t kCanvasPictureSize;
extern const unsigned char kWindowIcon[];
extern const std::size_t kWindowIconSize;
}  // namespace resources

namespace {

constexpr COLORREF kBack = RGB(224, 224, 224);

runtime::FormLayout layout() {
    runtime::FormLayout l;
    l.caption = texts::kCaption;
    l.clientLeft = runtime::twips(705);
    l.clientTop = runtime::twips(10140);
    l.clientWidth = runtime::twips(5085);
    l.clientHeight = runtime::twips(4665);
    l.backColour = kBack;
    l.iconData = std::span<const unsigned char>(resources::kWindowIcon, resources::kWindowIconSize);
    return l;
}

}  // namespace

Form1::Form1()
    : runtime::Form(layout()),
      Picture2(add<runtime::PictureBox>(runtime::twips(120), runtime::twips(120), runtime::twips(4860),
                                        runtime::twips(3660), kBack, 2)),
      Label1(add<runtime::Label>(runtime::twips(120), runtime::twips(3840), runtime::twips(2535), runtime::twips(615),
                                 texts::kLabel, runtime::FontSpec{u"MS Sans Serif", 12, true, 204}, kBack)),
      Command7(add<runtime::CommandButton>(runtime::twips(3360), runtime::twips(3840), runtime::twips(1575),
                                           runtime::twips(615), texts::kStart, RGB(192, 192, 192))) {
    Picture2.setPicture(runtime::LoadPictureData(
        std::span<const unsigned char>(resources::kCanvasPicture, resources::kCanvasPictureSize)));
    Command7.onClick = [this] { Command7_Click(); };
}

void Form1::Form_Load() {
    if (runtime::Dir(texts::kLibraryPath, runtime::kAttrNormal) != texts::kLibraryName)
        runtime::MsgBox(texts::kLibraryMissing);
    // From here on every error is ignored and the next step runs.
    const std::u16string dcim = runtime::App::current().path + u"\\DCIM";
    try {
        runtime::MkDir(dcim);
    } catch (const runtime::RuntimeError&) {
    }
    try {
        runtime::MkDir(dcim + u"\\100MEDIA");
    } catch (const runtime::RuntimeError&) {
    }
}

void Form1::Form_Unload(int& /*cancel*/) {
    runtime::MsgBox(std::u16string(texts::kFeedback) + u" " + texts::kFeedbackAddress);
    // A close in the middle of a run lets the current page finish first.
    if (running_) closeRequested_ = true;
}

}  // namespace app
