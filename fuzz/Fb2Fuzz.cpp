// An FB2 book from arbitrary bytes, read as the program reads one: its text
// or a failure that says why, never a crash, a read outside the data or an
// entity fetched from outside.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "host/books/BookText.h"
#include "host/books/Fb2Text.h"
#include "host/books/XmlInput.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static std::FILE* const sink = std::fopen("/dev/null", "wb");
    std::size_t at = 0;
    auto stream = host::books::XmlStream::fromSource(
        [&](char* buffer, int room) {
            const std::size_t n = std::min(size - at, static_cast<std::size_t>(room));
            std::copy_n(data + at, n, buffer);
            at += n;
            return static_cast<int>(n);
        },
        {}, "fuzz.fb2");
    if (!stream) return 0;
    host::books::BookText out(sink);
    host::books::Fb2Text book(out);
    if (const auto read = host::books::feed(*stream, book); read) {
        book.finish();
        (void)out.finish(host::books::notesTitle(book.language(), true));
    } else if (read.error().empty()) {
        __builtin_trap();  // a failure always says why
    }
    return 0;
}
