// An HTML page from arbitrary bytes, pushed through the HTML parser in
// pieces as a file is: its text, never a crash or a read outside the data.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "host/books/BookText.h"
#include "host/books/HtmlInput.h"
#include "host/books/HtmlText.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static std::FILE* const sink = std::fopen("/dev/null", "wb");
    std::size_t at = 0;
    host::books::BookText out(sink);
    host::books::HtmlText page(out, true);
    // Small pieces, so that elements and characters are split across them.
    const auto read = host::books::feedHtml(
        [&](char* buffer, int room) {
            const std::size_t n = std::min({size - at, static_cast<std::size_t>(room), std::size_t{7}});
            std::copy_n(data + at, n, buffer);
            at += n;
            return static_cast<int>(n);
        },
        "fuzz.html", page);
    if (read) {
        page.finish();
        (void)out.finish("Notes");
    }
    return 0;
}
