/*
 * Turns a path string into a drive letter and a list of names, and compares names without regard
 * to case. The comparisons of names and path prefixes and the check for device names all rest on
 * one folding function, so they agree on which letters are equal. Parsing builds one name at a
 * time and gives up at the first bad one, so a caller gets a whole path or none.
 */
#include "platform/win32/files/WindowsPath.h"

namespace win32 {

char16_t foldCase(char16_t c) {
    if (c >= u'a' && c <= u'z') return static_cast<char16_t>(c - 32);
    // Each range is shifted by the fixed distance to its capitals: U+0430 minus 0x20 is U+0410,
    // and U+0450 minus 0x50 is U+0400.
    if (c >= 0x0430 && c <= 0x044F) return static_cast<char16_t>(c - 0x20);  // а..я
    if (c >= 0x0450 && c <= 0x045F) return static_cast<char16_t>(c - 0x50);  // ѐ..џ
    // U+00F7 is the division sign; shifted like its neighbours it would equal the multiplication
    // sign U+00D7. U+00FF stays out because its capital, U+0178, is not 32 below it.
    if (c >= 0x00E0 && c <= 0x00FE && c != 0x00F7) return static_cast<char16_t>(c - 32);
    return c;
}

bool namesEqualIgnoreCase(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (foldCase(a[i]) != foldCase(b[i])) return false;
    return true;
}

namespace {

bool forbiddenInName(char16_t c) {
    return c < 0x20 || c == u'<' || c == u'>' || c == u':' || c == u'"' || c == u'|' || c == u'?' || c == u'*';
}

// Only the part before the first dot counts, so "nul.txt" is a device name while "console" is not.
bool isDeviceName(std::u16string_view name) {
    const std::u16string_view base = name.substr(0, name.find(u'.'));
    if (base.size() != 3 && base.size() != 4) return false;
    static constexpr std::u16string_view kDevices[] = {u"CON",  u"PRN",  u"AUX",  u"NUL",  u"COM1", u"COM2",
                                                       u"COM3", u"COM4", u"LPT1", u"LPT2", u"LPT3"};
    for (const std::u16string_view d : kDevices)
        if (namesEqualIgnoreCase(base, d)) return true;
    return false;
}

}  // namespace

// Whole components are compared, so C:\ab does not lie beneath C:\a. A prefix without components
// matches every path on its drive.
bool startsWith(const WindowsPath& path, const WindowsPath& prefix) {
    if (path.drive != prefix.drive || path.components.size() < prefix.components.size()) return false;
    for (std::size_t i = 0; i < prefix.components.size(); ++i)
        if (!namesEqualIgnoreCase(path.components[i], prefix.components[i])) return false;
    return true;
}

std::optional<WindowsPath> parseWindowsPath(std::u16string_view path) {
    if (path.size() < 2 || path[1] != u':') return std::nullopt;
    const char16_t d = foldCase(path[0]);
    if (d < u'A' || d > u'Z') return std::nullopt;
    WindowsPath out;
    out.drive = d;
    std::u16string_view rest = path.substr(2);
    if (!rest.empty() && rest[0] != u'\\' && rest[0] != u'/') return std::nullopt;  // drive-relative
    std::u16string current;
    // Ends the current name at a separator or at the end of the path. Empty names and "." are
    // skipped, so "C:\a\\.\b" gives a and b.
    auto flush = [&]() -> bool {
        if (current.empty() || current == u".") {
            current.clear();
            return true;
        }
        if (current == u"..") return false;
        // Windows drops trailing dots and blanks of a name.
        while (!current.empty() && (current.back() == u'.' || current.back() == u' ')) current.pop_back();
        // Checked after the trimming, so "CON. " is caught as CON and a name of dots alone, such
        // as "...", is refused as empty.
        if (current.empty() || isDeviceName(current)) return false;
        out.components.push_back(std::move(current));
        current.clear();
        return true;
    };
    for (char16_t c : rest) {
        if (c == u'\\' || c == u'/') {
            if (!flush()) return std::nullopt;
        } else {
            if (forbiddenInName(c)) return std::nullopt;
            current.push_back(c);
        }
    }
    // The last name has no separator after it. For "C:" or "C:\" nothing is pending, and the
    // result is the drive root with no components.
    if (!flush()) return std::nullopt;
    return out;
}

}  // namespace win32
