// Conversions between UTF-16, UTF-8 and the machine's ANSI code page.
#pragma once

#include <string>
#include <string_view>

namespace win32 {

class CodePage {
public:
    explicit CodePage(unsigned ansiCodePage = 1251);
    ~CodePage();
    CodePage(const CodePage&) = delete;
    CodePage& operator=(const CodePage&) = delete;

    unsigned ansi() const { return ansi_; }
    // Characters the code page lacks become '?'; `substituted`, when given,
    // tells whether any did.
    std::string toAnsi(std::u16string_view text, bool* substituted = nullptr);
    std::u16string fromAnsi(std::string_view bytes);

private:
    unsigned ansi_;
    void* toAnsi_ = nullptr;  // iconv descriptors, opened once
    void* fromAnsi_ = nullptr;
};

// Plain Unicode conversions; invalid input becomes U+FFFD.
void appendUtf8(std::string& out, char32_t c);
std::string utf16ToUtf8(std::u16string_view text);
std::u16string utf8ToUtf16(std::string_view text);

}  // namespace win32
