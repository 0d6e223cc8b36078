/*
 * Gives the reader tests two routes to the same picture form, so that they can be compared sample
 * by sample. On one route testPixmap makes a picture, writePnm hands it to a command-line tool run
 * by runCommand, and readPnm takes the tool's output back. On the other, bufferPixmap turns a
 * decoded bottom-up buffer into the same top-down layout, and largestDifference compares the two.
 * The codec's counts live in one state for the whole process, so a test has to reset them through
 * useCountingCodec before it reads.
 */
#include "tests/jpeg/ReaderTestSupport.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "jpeg/mJPEGLibrary.h"
#include "platform/win32/Hooks.h"
#include "platform/win32/files/DriveTable.h"
#include "platform/win32/types/UserTypes.h"

namespace jpegtest {

namespace fs = std::filesystem;

ReaderTest::ReaderTest() {
    // Answers with OK at once, so code under test never waits for a user. The views are copied
    // into strings because they need not outlive the call. The hook holds this fixture's address,
    // so it must not be called after the fixture is gone.
    machine().hooks().messageBox = [this](std::u16string_view caption, std::u16string_view text, UINT style) {
        shown.push_back(ShownBox{std::u16string(caption), std::u16string(text), style});
        return IDOK;
    };
}

countingcodec::State& ReaderTest::counting() {
    // Kept loaded for the whole run, so the machine's copy is this very one.
    static countingcodec::State* state = [] {
        // There is no matching dlclose, which keeps the returned state pointer valid until the
        // process ends.
        void* module = dlopen(FOLIVEX_COUNTING_IJL_DIR "/ijl11.dll", RTLD_NOW | RTLD_LOCAL);
        if (module == nullptr) {
            std::fprintf(stderr, "cannot load the counting codec: %s\n", dlerror());
            std::abort();
        }
        auto get = reinterpret_cast<countingcodec::State* (*)()>(dlsym(module, "countingCodecState"));
        if (get == nullptr) std::abort();
        return get();
    }();
    return *state;
}

void ReaderTest::useCountingCodec() {
    // The state outlives each fixture, so counts from an earlier test would otherwise still be
    // there.
    counting() = countingcodec::State{};
    machine().drives().mount(u"C:\\WINDOWS\\system32", FOLIVEX_COUNTING_IJL_DIR);
}

Pixmap testPixmap(int width, int height, int channels) {
    Pixmap p{width, height, channels, {}};
    p.bytes.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) *
                    static_cast<std::size_t>(channels));
    // Dividing by the size less one lets the last column reach exactly 255; the lower bound of 1
    // avoids a division by zero for a picture one pixel wide or high.
    const int w = std::max(width - 1, 1);
    const int h = std::max(height - 1, 1);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Tiles of 9 x 7 pixels don't line up with the 8 x 8 blocks of JPEG, so edges fall
            // inside blocks. Every channel stays within a byte: green runs from 40 to 210, and
            // blue from 135 to 220 in one kind of tile and from 40 to 82 in the other.
            const bool edge = ((x / 9) + (y / 7)) % 2 == 0;
            const int red = x * 255 / w;
            const int green = 40 + y * 170 / h;
            const int blue = edge ? 220 - red / 3 : 30 + green / 4;
            if (channels == 1) {
                p.bytes.push_back(static_cast<std::uint8_t>((red * 3 + green * 5 + blue * 2) / 10));
            } else {
                p.bytes.push_back(static_cast<std::uint8_t>(red));
                p.bytes.push_back(static_cast<std::uint8_t>(green));
                p.bytes.push_back(static_cast<std::uint8_t>(blue));
            }
        }
    }
    return p;
}

void writePnm(const fs::path& path, const Pixmap& pixmap) {
    std::ofstream out(path, std::ios::binary);
    out << (pixmap.channels == 1 ? "P5" : "P6") << '\n' << pixmap.width << ' ' << pixmap.height << "\n255\n";
    out.write(reinterpret_cast<const char*>(pixmap.bytes.data()), static_cast<std::streamsize>(pixmap.bytes.size()));
}

Pixmap readPnm(const fs::path& path) {
    Pixmap p;
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int maxValue = 0;
    in >> magic >> p.width >> p.height >> maxValue;
    // A file that can't be opened also ends here, because the extractions fail.
    if (!in || maxValue != 255 || (magic != "P5" && magic != "P6")) return Pixmap{};
    in.get();  // the one white-space byte before the samples
    p.channels = magic == "P5" ? 1 : 3;
    p.bytes.resize(static_cast<std::size_t>(p.width) * static_cast<std::size_t>(p.height) *
                   static_cast<std::size_t>(p.channels));
    in.read(reinterpret_cast<char*>(p.bytes.data()), static_cast<std::streamsize>(p.bytes.size()));
    // A truncated file counts as unreadable instead of giving a picture with zeros at its end.
    if (in.gcount() != static_cast<std::streamsize>(p.bytes.size())) return Pixmap{};
    return p;
}

bool runCommand(const std::string& command) {
    // The redirection applies to the last command of a list, so pass a single command.
    const int status = std::system((command + " >/dev/null 2>&1").c_str());
    return status == 0;
}

std::string quoted(const fs::path& path) { return "'" + path.string() + "'"; }

Pixmap bufferPixmap(const dib::cDIBSection& dib) {
    Pixmap p{dib.Width(), dib.Height(), 3, {}};
    p.bytes.reserve(static_cast<std::size_t>(p.width) * static_cast<std::size_t>(p.height) * 3);
    const auto stride = static_cast<std::size_t>(dib.BytesPerScanLine());
    for (int y = 0; y < p.height; ++y) {
        // The top row is last in memory: with a height of 3, y = 0 reads from 2 * stride. Stepping
        // by the stride leaves out the pad bytes.
        const std::uint8_t* row = dib.DIBSectionBitsPtr() + static_cast<std::size_t>(p.height - 1 - y) * stride;
        for (int x = 0; x < p.width; ++x) {
            // The buffer stores blue, green, red; the pixmap wants red first.
            p.bytes.push_back(row[x * 3 + 2]);
            p.bytes.push_back(row[x * 3 + 1]);
            p.bytes.push_back(row[x * 3]);
        }
    }
    return p;
}

int largestDifference(const Pixmap& decoded, const Pixmap& reference) {
    if (decoded.width != reference.width || decoded.height != reference.height || decoded.channels != 3) return -1;
    int largest = 0;
    const std::size_t pixels = static_cast<std::size_t>(decoded.width) * static_cast<std::size_t>(decoded.height);
    for (std::size_t i = 0; i < pixels; ++i) {
        for (std::size_t k = 0; k < 3; ++k) {
            const int want = reference.channels == 1 ? reference.bytes[i] : reference.bytes[i * 3 + k];
            largest = std::max(largest, std::abs(decoded.bytes[i * 3 + k] - want));
        }
    }
    return largest;
}

std::vector<std::uint8_t> ownJpeg(int width, int height, int quality) {
    dib::cDIBSection dib;
    if (dib.Create(width, height) != runtime::True) return {};
    fillGradient(dib);
    // Room for the raw pixels plus 4096 bytes, so even a tiny picture has space for the JPEG
    // headers. The size variable holds the block's capacity before the call and the length to keep
    // after it.
    std::vector<std::uint8_t> block(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3 + 4096);
    std::int32_t size = static_cast<std::int32_t>(block.size());
    jpeg::WriteJpegBuffer(dib, block.data(), size, quality);
    block.resize(static_cast<std::size_t>(size));
    return block;
}

}  // namespace jpegtest
