#include "platform/win32/files/DriveTable.h"

#include <system_error>

#include "platform/win32/kernel/CodePage.h"

namespace win32 {

namespace fs = std::filesystem;

char16_t foldCase(char16_t c) {
    if (c >= u'a' && c <= u'z') return static_cast<char16_t>(c - 32);
    if (c >= 0x0430 && c <= 0x044F) return static_cast<char16_t>(c - 0x20);  // а..я
    if (c >= 0x0450 && c <= 0x045F) return static_cast<char16_t>(c - 0x50);  // ѐ..џ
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
    return c < 0x20 || c == u'<' || c == u'>' || c == u':' || c == u'"' || c == u'|' || c == u'?' ||
           c == u'*';
}

bool isDeviceName(std::u16string_view name) {
    std::u16string base(name.substr(0, name.find(u'.')));
    for (auto& c : base) c = foldCase(c);
    static const char16_t* const kDevices[] = {u"CON", u"PRN", u"AUX", u"NUL", u"COM1", u"COM2", u"COM3",
                                               u"COM4", u"LPT1", u"LPT2", u"LPT3"};
    for (const char16_t* d : kDevices)
        if (base == d) return true;
    return false;
}

bool startsWith(const WindowsPath& path, const WindowsPath& prefix) {
    if (path.drive != prefix.drive || path.components.size() < prefix.components.size()) return false;
    for (std::size_t i = 0; i < prefix.components.size(); ++i)
        if (!namesEqualIgnoreCase(path.components[i], prefix.components[i])) return false;
    return true;
}

}  // namespace

std::optional<WindowsPath> parseWindowsPath(std::u16string_view path) {
    if (path.size() < 2 || path[1] != u':') return std::nullopt;
    const char16_t d = foldCase(path[0]);
    if (d < u'A' || d > u'Z') return std::nullopt;
    WindowsPath out;
    out.drive = d;
    std::u16string_view rest = path.substr(2);
    if (!rest.empty() && rest[0] != u'\\' && rest[0] != u'/') return std::nullopt;  // drive-relative
    std::u16string current;
    auto flush = [&]() -> bool {
        if (current.empty() || current == u".") {
            current.clear();
            return true;
        }
        if (current == u"..") return false;
        // Windows drops trailing dots and blanks of a name.
        while (!current.empty() && (current.back() == u'.' || current.back() == u' ')) current.pop_back();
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
    if (!flush()) return std::nullopt;
    return out;
}

void DriveTable::mount(std::u16string_view windowsPath, const fs::path& hostPath) {
    auto parsed = parseWindowsPath(windowsPath);
    if (!parsed) throw std::invalid_argument("not an absolute Windows path: " + utf16ToUtf8(windowsPath));
    for (auto& m : mounts_) {
        if (m.at.drive == parsed->drive && m.at.components.size() == parsed->components.size() &&
            startsWith(m.at, *parsed)) {
            m.host = hostPath;
            return;
        }
    }
    mounts_.push_back(Mount{std::move(*parsed), hostPath});
}

void DriveTable::clear() { mounts_.clear(); }

std::optional<DriveTable::Resolved> DriveTable::resolve(std::u16string_view windowsPath) const {
    const auto parsed = parseWindowsPath(windowsPath);
    if (!parsed) return std::nullopt;
    const Mount* best = nullptr;
    for (const auto& m : mounts_)
        if (startsWith(*parsed, m.at) && (best == nullptr || m.at.components.size() > best->at.components.size()))
            best = &m;
    if (best == nullptr) return std::nullopt;

    Resolved r;
    r.host = best->host;
    std::error_code ec;
    bool exists = fs::exists(r.host, ec);
    r.parentExists = true;
    const std::size_t n = parsed->components.size();
    for (std::size_t i = best->at.components.size(); i < n; ++i) {
        const std::u16string& want = parsed->components[i];
        const bool last = i + 1 == n;
        if (!exists || !fs::is_directory(r.host, ec)) {
            // Below a missing component nothing can exist.
            r.parentExists = false;
            exists = false;
            r.host /= utf16ToUtf8(want);
            continue;
        }
        // Exact spelling first: cheap, and the usual case.
        fs::path exact = r.host / utf16ToUtf8(want);
        if (fs::symlink_status(exact, ec).type() != fs::file_type::not_found) {
            r.host = std::move(exact);
            exists = fs::exists(r.host, ec);
            continue;
        }
        bool found = false;
        for (fs::directory_iterator it(r.host, ec), end; !ec && it != end; it.increment(ec)) {
            const std::u16string name = utf8ToUtf16(it->path().filename().string());
            if (namesEqualIgnoreCase(name, want)) {
                r.host = it->path();
                found = true;
                break;
            }
        }
        if (!found) {
            r.host = std::move(exact);
            exists = false;
            if (!last) r.parentExists = false;
        }
    }
    r.exists = exists;
    return r;
}

}  // namespace win32
