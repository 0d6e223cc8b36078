// Turns a page file, written as a Windows bitmap, into a JPEG picture at the
// same path, and leaves the page as the canvas's picture.
#pragma once

#include <memory>
#include <string>

namespace dib {
class cDIBSection;
}

namespace app {

class Form1;

class PageConverter {
public:
    // The run's one image buffer lives as long as the converter.
    PageConverter();
    ~PageConverter();
    PageConverter(const PageConverter&) = delete;
    PageConverter& operator=(const PageConverter&) = delete;

    void convert(Form1& form, const std::u16string& pagePath);

private:
    std::shared_ptr<dib::cDIBSection> dib_;
};

}  // namespace app
