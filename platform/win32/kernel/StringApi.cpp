// Conversions between the ANSI code page (or UTF-8) and UTF-16.
#include <algorithm>
#include <cstring>
#include <string>

#include "platform/win32/Machine.h"
#include "platform/win32/kernel/CodePage.h"
#include "platform/win32/kernel32.h"

using namespace win32;

extern "C" {

// With no current machine the answer is a fixed 1251. Otherwise it is the code page the two
// conversions below use for any codePage other than CP_UTF8.
UINT GetACP() {
    Machine* m = Machine::current();
    return m == nullptr ? 1251 : m->codePage().ansi();
}

// The whole text is converted before the buffer is looked at, so a size query (outChars of 0) and
// the real call count alike. A result of 0 stands for failure, but an empty input gives it too.
int MultiByteToWideChar(UINT codePage, DWORD /*flags*/, LPCSTR text, int bytes, WCHAR* out, int outChars) {
    Machine* m = Machine::current();
    if (m == nullptr || text == nullptr) return 0;
    // A length of -1 takes the terminating zero along.
    const std::size_t n = bytes < 0 ? std::strlen(text) + 1 : static_cast<std::size_t>(bytes);
    const std::string_view in(text, n);
    const std::u16string wide = codePage == CP_UTF8 ? utf8ToUtf16(in) : m->codePage().fromAnsi(in);
    if (outChars == 0) return static_cast<int>(wide.size());
    // A buffer that is too small gets nothing at all rather than the start of the text.
    if (out == nullptr || static_cast<std::size_t>(outChars) < wide.size()) return 0;
    std::copy(wide.begin(), wide.end(), out);
    return static_cast<int>(wide.size());
}

int WideCharToMultiByte(UINT codePage, DWORD /*flags*/, LPCWSTR text, int chars, LPSTR out, int outBytes,
                        LPCSTR /*defaultChar*/, BOOL* usedDefault) {
    Machine* m = Machine::current();
    if (m == nullptr || text == nullptr) return 0;
    std::size_t n = 0;
    if (chars < 0) {
        while (text[n] != 0) ++n;
        // The terminating zero is converted as well: "ab" gives n = 3.
        ++n;
    } else {
        n = static_cast<std::size_t>(chars);
    }
    const std::u16string_view in(text, n);
    bool substituted = false;
    const std::string bytes = codePage == CP_UTF8 ? utf16ToUtf8(in) : m->codePage().toAnsi(in, &substituted);
    // This is set before the size checks, so a size query reports substitution too. The UTF-8
    // branch leaves it FALSE.
    if (usedDefault != nullptr) *usedDefault = substituted ? TRUE : FALSE;
    if (outBytes == 0) return static_cast<int>(bytes.size());
    if (out == nullptr || static_cast<std::size_t>(outBytes) < bytes.size()) return 0;
    std::memcpy(out, bytes.data(), bytes.size());
    return static_cast<int>(bytes.size());
}

}  // extern "C"
