// An EPUB's container from arbitrary bytes: the first byte chooses what the
// rest is, a whole zip read as a book, META-INF/container.xml, or a package
// file; each gives its parts or a failure that says why, never a crash.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "host/books/BookText.h"
#include "host/books/EpubReader.h"
#include "host/books/ZipArchive.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static std::FILE* const sink = std::fopen("/dev/null", "wb");
    if (size < 1) return 0;
    const std::uint8_t mode = data[0] % 3;
    ++data;
    --size;
    if (mode == 0) {
        auto zip = host::books::ZipArchive::fromBytes(data, size);
        if (!zip) return 0;
        host::books::BookText out(sink);
        const auto read = host::books::readEpub(*zip, out);
        if (!read && read.error().empty()) __builtin_trap();
    } else if (mode == 1) {
        const auto path = host::books::packagePath(std::string(reinterpret_cast<const char*>(data), size));
        if (path && path->empty()) __builtin_trap();  // a package file found has a name
    } else {
        const auto package =
            host::books::readPackage(std::string(reinterpret_cast<const char*>(data), size), "OEBPS/content.opf");
        if (package && package->spine.empty()) __builtin_trap();  // a package read has chapters
    }
    return 0;
}
