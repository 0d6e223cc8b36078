/*
 * Finds and decodes an e-book's cover, then draws it as a page-sized JPEG. readCover comes first
 * and hands over an RGB picture or nothing; writeCoverPage copies that picture into an image
 * buffer, scales it to the size fitCover works out, paints it on a white page and writes the file.
 * The two treat trouble differently: readCover reports it on the stream and lets the book go on,
 * while writeCoverPage returns the reason to its caller, with runtime errors turned into the same
 * kind of result.
 */
#include "host/CoverPage.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "dib/cDIBSection.h"
#include "host/books/BookCover.h"
#include "host/books/BookFormat.h"
#include "jpeg/mJPEGLibrary.h"
#include "platform/runtime/App.h"
#include "platform/runtime/Error.h"
#include "platform/runtime/FileSystem.h"
#include "platform/win32/Machine.h"
#include "platform/win32/kernel/Clock.h"
#include "platform/win32/kernel/CodePage.h"

namespace host {

namespace {

// As between two pages of the book.
constexpr std::int64_t kDateStep = 3 * win32::Clock::kTicksPerDay;

// The picture into the buffer: rows bottom-up, blue, green, red.
void fill(dib::cDIBSection& buffer, const books::RgbPicture& picture) {
    std::uint8_t* bits = buffer.DIBSectionBitsPtr();
    // The two layouts step differently: the picture's rows are packed at three bytes a pixel,
    // while a DIB pads its scan lines to four bytes. A picture 5 pixels wide has 15 bytes a row
    // here and 16 in a 24-bit buffer, so the target row is found by the stride.
    const std::size_t stride = static_cast<std::size_t>(buffer.BytesPerScanLine());
    for (int y = 0; y < picture.height; ++y) {
        const std::uint8_t* from = picture.rgb.data() + static_cast<std::size_t>(y) * picture.width * 3;
        std::uint8_t* to = bits + static_cast<std::size_t>(picture.height - 1 - y) * stride;
        for (int x = 0; x < picture.width; ++x, from += 3, to += 3) {
            to[0] = from[2];
            to[1] = from[1];
            to[2] = from[0];
        }
    }
}

std::string narrow(const std::u16string& s) { return win32::utf16ToUtf8(s); }

}  // namespace

FittedSize fitCover(int width, int height, int pageWidth, int pageHeight) {
    // The tighter side decides. A 600 x 800 picture on a 1200 x 1200 page could grow by 2 or by
    // 1.5; 1.5 wins and gives 900 x 1200. Both picture sides must be above zero.
    const double scale = std::min(static_cast<double>(pageWidth) / width, static_cast<double>(pageHeight) / height);
    // A very narrow picture could round to nothing: 2 x 5000 on 1000 x 1000 scales by 0.2, and its
    // width of 0.4 is raised to 1.
    const int w = std::clamp(static_cast<int>(std::lround(width * scale)), 1, pageWidth);
    const int h = std::clamp(static_cast<int>(std::lround(height * scale)), 1, pageHeight);
    return {w, h};
}

win32::Result<void> writeCoverPage(const SessionConfig& config, const books::RgbPicture& picture,
                                   std::int64_t firstPageClock) {
    win32::MachineScope scope;
    win32::Machine& machine = scope.machine();
    prepareMachine(machine, config);
    machine.clock().set(firstPageClock - kDateStep);
    const int pageWidth = config.page.width, pageHeight = config.page.height;
    // The resampling blends each pixel with its right and upper neighbours.
    if (picture.width < 2 || picture.height < 2)
        return win32::Failure{"its picture is " + std::to_string(picture.width) + " x " +
                              std::to_string(picture.height) + " pixels, too small to resample"};
    try {
        auto source = std::make_shared<dib::cDIBSection>();
        if (source->Create(picture.width, picture.height) != runtime::True)
            return win32::Failure{"no image buffer of its size could be made"};
        fill(*source, picture);
        const FittedSize fitted = fitCover(picture.width, picture.height, pageWidth, pageHeight);
        // Resample takes the height first, then the width.
        const auto resized = source->Resample(fitted.height, fitted.width);
        if (!resized) return win32::Failure{"no image buffer of the fitted size could be made"};
        // The full-size picture is let go before the page buffer is made, so that this function
        // does not hold both.
        source.reset();
        dib::cDIBSection page;
        if (page.Create(pageWidth, pageHeight) != runtime::True)
            return win32::Failure{"no image buffer of the page's size could be made"};
        std::memset(page.DIBSectionBitsPtr(), 0xFF,
                    static_cast<std::size_t>(page.BytesPerScanLine()) * static_cast<std::size_t>(pageHeight));
        // Halving drops the odd pixel: a fitted width of 901 on a page of 1200 leaves 299, so 149
        // go left and 150 right.
        resized->PaintPicture(page.hdc(), (pageWidth - fitted.width) / 2, (pageHeight - fitted.height) / 2);
        const std::u16string path = runtime::App::current().path + u"\\DCIM\\100MEDIA\\B0" +
                                    win32::utf8ToUtf16(std::to_string(kCoverPage)) + u".jpg";
        // The bridge would keep the dates of a cover an earlier run left; this one is new.
        if (!runtime::Dir(path).empty()) runtime::Kill(path);
        jpeg::WriteJpegFile(page, path, runtime::App::current().pageQuality);
    } catch (const runtime::RuntimeError& e) {
        std::string why = narrow(e.description());
        if (!e.detail().empty()) why += " (" + e.detail() + ")";
        return win32::Failure{why};
    }
    return {};
}

std::optional<books::RgbPicture> readCover(const std::filesystem::path& given, std::ostream& err) {
    const auto kind = books::bookKind(given);
    if (!kind || *kind == books::BookKind::Text || *kind == books::BookKind::Html) return std::nullopt;
    auto tell = [&](const std::string& why) {
        err << "folivex: the cover of " << given << " cannot be read: " << why << "; the book is made without it\n";
        return std::nullopt;
    };
    // Three outcomes: an error is told, an empty result means there is no cover and passes
    // silently, and bytes go on to be decoded.
    const auto bytes = books::findCover(given, *kind);
    if (!bytes) return tell(bytes.error());
    if (!*bytes) return std::nullopt;
    auto picture = books::decodeCover((*bytes)->bytes);
    if (!picture) return tell((*bytes)->name + ", " + picture.error());
    if (picture->width < 2 || picture->height < 2)
        return tell((*bytes)->name + ", its picture is " + std::to_string(picture->width) + " x " +
                    std::to_string(picture->height) + " pixels, too small to resample");
    return std::move(*picture);
}

}  // namespace host
