/*
 * Turns a caller's path into a Target, finds the host folder a change may land in, and reports
 * failures. A Target from resolveAnsi is handed to folderFor or failMissing, which pick the
 * Windows error and the part of the host path to blame. Detailed failures pass through the string
 * form of failOn, which fills the machine's failure record before fail sets the last error.
 * storedMeta answers from the folder's memory first and reads the host file only for what is
 * lacking.
 */
#include "platform/win32/files/FileCalls.h"

#include <cerrno>
#include <cstring>

#include "platform/win32/FaultInjection.h"
#include "platform/win32/files/FileFailure.h"
#include "platform/win32/files/FileMeta.h"
#include "platform/win32/kernel/CodePage.h"
#include "platform/win32/types/ErrorCodes.h"

namespace win32::files {

namespace fs = std::filesystem;

namespace {

// Why the folder of a path is not there: the first part of the way that is
// missing, a file, or a link that leads nowhere.
std::pair<std::string, std::string> whyNoFolder(const fs::path& host) {
    fs::path missing = host.parent_path();
    // Walks upwards from the parent folder, so the last failed lstat names the highest missing
    // part: with only /d present, /d/a/b/c.txt yields /d/a.
    for (fs::path p = missing; !p.empty() && p != p.parent_path(); p = p.parent_path()) {
        struct stat st {};
        if (::lstat(p.c_str(), &st) != 0) {
            missing = p;
            continue;
        }
        if (S_ISLNK(st.st_mode)) return {p.string(), "it is a symbolic link that leads nowhere"};
        if (!S_ISDIR(st.st_mode)) return {p.string(), "it is a file, not a folder"};
        break;
    }
    return {missing.string(), "the folder does not exist"};
}

// The first component beneath the drive's folder that is a symbolic link.
std::string firstLink(const DriveTable::Resolved& r) {
    const std::string host = r.host.string();
    // Starts past the root and its separator, so the root itself is not tested: with rootLength 2,
    // /d/a/b is checked as /d/a, then as /d/a/b.
    std::size_t at = r.rootLength + 1;
    while (at < host.size()) {
        const std::size_t slash = host.find('/', at);
        const std::string path = host.substr(0, slash);
        struct stat st {};
        if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) return path;
        if (slash == std::string::npos) break;
        at = slash + 1;
    }
    return host;
}

}  // namespace

Target resolveAnsi(Machine& m, const char* path) {
    Target t;
    // A null path stays unresolved, which folderFor reports as ERROR_PATH_NOT_FOUND.
    if (path == nullptr) return t;
    t.windows = m.codePage().fromAnsi(path);
    t.resolved = m.drives().resolve(t.windows);
    return t;
}

BOOL fail(DWORD code) {
    if (Machine* m = Machine::current()) m->setLastError(code);
    return FALSE;
}

BOOL failOn(Machine& m, DWORD code, const std::u16string& windowsPath, const std::string& hostPath,
            std::string reason) {
    FileFailure& f = m.lastFileFailure();
    ++f.serial;
    f.code = code;
    f.windowsPath = windowsPath;
    f.hostPath = hostPath;
    f.reason = std::move(reason);
    return fail(code);
}

BOOL failOn(Machine& m, DWORD code, const Target& t, int err) {
    return failOn(m, code, t.windows, t.resolved ? t.resolved->host.string() : std::string(), std::strerror(err));
}

BOOL failMissing(Machine& m, const Target& t) {
    if (t.resolved && !t.resolved->parentExists) {
        auto [where, why] = whyNoFolder(t.resolved->host);
        return failOn(m, ERROR_PATH_NOT_FOUND, t.windows, where, std::move(why));
    }
    return failOn(m, t.resolved ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND, t, ENOENT);
}

HostFolder* folderFor(Machine& m, const Target& t) {
    if (!t.resolved) {
        failOn(m, ERROR_PATH_NOT_FOUND, t.windows, {}, "the path is not on any drive of this machine");
        return nullptr;
    }
    const DriveTable::Resolved& r = *t.resolved;
    if (!r.parentExists) {
        failMissing(m, t);
        return nullptr;
    }
    // Comes before the null test so that the link itself is named instead of the whole path.
    if (r.folderError == ELOOP) {
        failOn(m, ERROR_ACCESS_DENIED, t.windows, firstLink(r),
               "a folder on the way is a symbolic link, and nothing is written through links");
        return nullptr;
    }
    if (r.folder == nullptr) {
        failOn(m, ERROR_ACCESS_DENIED, t.windows, r.host.string(),
               r.folderError != 0 ? std::strerror(r.folderError) : "it is a drive's own folder or file");
        return nullptr;
    }
    // Asks for the descriptor now, so a folder that cannot be opened fails the call before the
    // caller is given it.
    int error = 0;
    if (r.folder->fd(error) < 0) {
        failOn(m, errorFromErrno(error, true), t, error);
        return nullptr;
    }
    return r.folder;
}

bool deniedByPermissions(Machine& m, HostFolder& folder, const struct stat* entry) {
    if (!m.faults().permissionsBindRoot) return false;
    // A given entry's own owner write bit decides (0444 is denied, 0644 is not), otherwise the
    // folder's; a folder whose status cannot be read is not denied here.
    if (entry != nullptr) return (entry->st_mode & S_IWUSR) == 0;
    int error = 0;
    struct stat st {};
    const int fd = folder.fd(error);
    return fd >= 0 && ::fstat(fd, &st) == 0 && (st.st_mode & S_IWUSR) == 0;
}

StoredMeta storedMeta(HostFolder* folder, const std::string& name, const std::string& host, const struct stat& st,
                      bool attributesOnly) {
    StoredMeta meta;
    if (folder != nullptr)
        if (const StoredMeta* known = folder->remembered(name, st)) meta = *known;
    if (meta.knowsAttributes && (meta.knowsCreation || attributesOnly)) return meta;
    StoredMeta read = meta;
    if (attributesOnly) read.knowsCreation = true;  // not asked for
    fillStored(host, read);
    // The mark set above only kept fillStored from reading the creation time. It is taken back
    // before remembering, or a later full request would trust a time that was never read.
    if (attributesOnly && !meta.knowsCreation) read.knowsCreation = false;
    if (folder != nullptr) folder->remember(name, Stamp::of(st), read);
    return read;
}

}  // namespace win32::files
