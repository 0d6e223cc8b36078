#include "app/PageConversion.h"

#include "app/Form1.h"
#include "dib/cDIBSection.h"
#include "jpeg/mJPEGLibrary.h"
#include "platform/runtime/App.h"
#include "platform/runtime/Picture.h"

namespace app {

PageConverter::PageConverter() : dib_(std::make_shared<dib::cDIBSection>()) {}

PageConverter::~PageConverter() = default;

void PageConverter::convert(Form1& form, const std::u16string& pagePath) {
    form.Picture2.Cls();
    form.Picture2.setPicture(runtime::LoadPicture(pagePath));
    dib_->CreateFromPicture(form.Picture2.picture());
    jpeg::WriteJpegFile(*dib_, pagePath, runtime::App::current().pageQuality);
}

}  // namespace app
