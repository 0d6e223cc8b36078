// Directory searches of the emulated machine: one name, or the names of a
// folder that match a pattern of * and ?, without regard to letter case.
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/win32/Machine.h"
#include "platform/win32/files/FileCalls.h"
#include "platform/win32/files/FileMeta.h"
#include "platform/win32/files/FileObjects.h"
#include "platform/win32/files/WindowsPath.h"
#include "platform/win32/kernel/CodePage.h"
#include "platform/win32/kernel32.h"

using namespace win32;
using namespace win32::files;
namespace fs = std::filesystem;

namespace {

// Keeps one point to return to, the latest star: on a mismatch that star takes one more character
// and matching resumes behind it. For a*b against acb, b fails on c, the star takes c, and b then
// matches.
bool wildcardMatch(std::u16string_view pattern, std::u16string_view name) {
    // "*.*" matches names without a dot too.
    if (pattern == u"*.*") pattern = u"*";
    // Iterative match of * and ? without regard to letter case.
    std::size_t p = 0, n = 0, star = std::u16string_view::npos, mark = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == u'?' || foldCase(pattern[p]) == foldCase(name[n]))) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == u'*') {
            star = p++;
            mark = n;
        } else if (star != std::u16string_view::npos) {
            p = star + 1;
            n = ++mark;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == u'*') ++p;
    // Only trailing stars may be left over, as they can match nothing: ab* fits ab, ab? does not.
    return p == pattern.size();
}

// `name` in `folder` (null for a drive's own file), whose status is `st`.
void fillFromStatus(Machine& m, HostFolder* folder, const std::string& name, const std::string& host,
                    const struct stat& st, WIN32_FIND_DATAA& d) {
    // Zeroing first leaves the size at 0 for anything but a regular file and keeps the name
    // terminated, since the copy below stops one byte short of MAX_PATH.
    std::memset(&d, 0, sizeof d);
    const StoredMeta meta = storedMeta(folder, name, host, st);
    const FileTimes t = timesFrom(meta, st);
    d.dwFileAttributes = attributesFrom(meta, st);
    d.ftCreationTime = toFileTime(t.creation);
    d.ftLastAccessTime = toFileTime(t.lastAccess);
    d.ftLastWriteTime = toFileTime(t.lastWrite);
    if (S_ISREG(st.st_mode)) {
        const auto size = static_cast<std::uint64_t>(st.st_size);
        // A size of 0x100000005 splits into low 5 and high 1.
        d.nFileSizeLow = static_cast<DWORD>(size & 0xFFFFFFFFu);
        d.nFileSizeHigh = static_cast<DWORD>(size >> 32);
    }
    const std::string shown = m.codePage().toAnsi(utf8ToUtf16(name));
    std::strncpy(d.cFileName, shown.c_str(), MAX_PATH - 1);
}

}  // namespace

extern "C" {

// Collects all matches at once into the FindObject, so FindNextFileA only steps through that list
// and later changes in the folder do not show. On failure no handle is made and the caller's data
// is left untouched.
HANDLE FindFirstFileA(LPCSTR pattern, WIN32_FIND_DATAA* data) {
    Machine* m = Machine::current();
    if (m == nullptr || pattern == nullptr || data == nullptr) return INVALID_HANDLE_VALUE;
    const std::u16string wide = m->codePage().fromAnsi(pattern);
    const std::size_t slash = wide.find_last_of(u"\\/");
    if (slash == std::u16string::npos) {
        fail(ERROR_PATH_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    const std::u16string namePattern = wide.substr(slash + 1);
    auto found = std::make_unique<FindObject>();
    if (namePattern.find_first_of(u"*?") == std::u16string::npos) {
        const auto r = m->drives().resolve(wide);
        // A path ending in a separator has an empty name and fails here even when the folder
        // exists.
        if (!r || !r->exists || namePattern.empty()) {
            fail(r && r->parentExists ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND);
            return INVALID_HANDLE_VALUE;
        }
        WIN32_FIND_DATAA d;
        const std::string name = r->folder != nullptr ? r->name : r->host.filename().string();
        fillFromStatus(*m, r->folder, name, r->host.string(), r->st, d);
        found->matches.push_back(d);
    } else {
        // Only the last part is matched as a pattern; what stands before it is resolved as
        // written, so C:\dir\*.txt searches C:\dir.
        const auto r = m->drives().resolve(wide.substr(0, slash));
        if (!r || !r->exists || !S_ISDIR(r->st.st_mode)) {
            fail(ERROR_PATH_NOT_FOUND);
            return INVALID_HANDLE_VALUE;
        }
        // The folder searched, opened as every folder beneath a drive is; one
        // reached through a link is read as the host reads it.
        HostFolder* folder = m->drives().folderOf(*r);
        std::vector<std::string> names;
        if (folder != nullptr) {
            names = folder->list();
        } else {
            // The error code form keeps a folder that cannot be read from throwing; names gathered
            // up to the error are still used.
            std::error_code ec;
            for (fs::directory_iterator it(r->host, ec), end; !ec && it != end; it.increment(ec))
                names.push_back(it->path().filename().string());
        }
        for (const std::string& name : names) {
            // Tested before the stat call, so names that do not match cost no look at the host
            // file.
            if (!wildcardMatch(namePattern, utf8ToUtf16(name))) continue;
            struct stat st {};
            const std::string host = (r->host / name).string();
            // Links are shown as what they lead to.
            if (::stat(host.c_str(), &st) != 0) continue;
            if (folder != nullptr) folder->showWritten(name, st);
            WIN32_FIND_DATAA d;
            fillFromStatus(*m, folder, name, host, st, d);
            found->matches.push_back(d);
        }
        // Past this check the list holds at least one match in either branch, which taking its
        // first entry relies on.
        if (found->matches.empty()) {
            fail(ERROR_FILE_NOT_FOUND);
            return INVALID_HANDLE_VALUE;
        }
    }
    *data = found->matches[0];
    // The first match has been handed out already, so FindNextFileA starts with the second.
    found->next = 1;
    return m->objects().add(std::move(found));
}

BOOL FindNextFileA(HANDLE find, WIN32_FIND_DATAA* data) {
    Machine* m = Machine::current();
    FindObject* f = m == nullptr ? nullptr : m->objects().get<FindObject>(find);
    if (f == nullptr || data == nullptr) return fail(ERROR_INVALID_HANDLE);
    // The position stays at the end, so further calls fail the same way and leave data as it was.
    if (f->next >= f->matches.size()) return fail(18 /* ERROR_NO_MORE_FILES */);
    *data = f->matches[f->next++];
    return TRUE;
}

BOOL FindClose(HANDLE find) {
    Machine* m = Machine::current();
    // Looked up as a FindObject first, so a handle for which that finds nothing is refused before
    // anything is removed.
    if (m == nullptr || m->objects().get<FindObject>(find) == nullptr) return fail(ERROR_INVALID_HANDLE);
    m->objects().remove(find);
    return TRUE;
}

}  // extern "C"
