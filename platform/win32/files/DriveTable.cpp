/*
 * Turns a Windows path into a host path in two stages. The deepest mount that is a prefix of the
 * path picks the host root; the components left over are looked up beneath it, first as spelled,
 * then part by part without regard to case. Folders met on the way stay in `folders_`, tied to
 * their mount's root descriptor, which is why closing the roots drops them first. A folder pointer
 * handed out belongs to this table and ends with closeRoots, with forgetUnder on its path, or with
 * a newStretch that finds too many kept.
 */
#include "platform/win32/files/DriveTable.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

#include "platform/win32/kernel/CodePage.h"

namespace win32 {

namespace fs = std::filesystem;

namespace {

// The character after the prefix must be a slash, or a sibling would match: for folder "/d/ab",
// both "/d/ab" and "/d/ab/x" count, "/d/abc" does not.
bool beneath(const std::string& path, const std::string& folder) {
    return path.size() >= folder.size() && path.compare(0, folder.size(), folder) == 0 &&
           (path.size() == folder.size() || path[folder.size()] == '/');
}

}  // namespace

void DriveTable::mount(std::u16string_view windowsPath, const fs::path& hostPath) {
    auto parsed = parseWindowsPath(windowsPath);
    if (!parsed) throw std::invalid_argument("not an absolute Windows path: " + utf16ToUtf8(windowsPath));
    for (auto& m : mounts_) {
        // A prefix with the same number of components is the same mount point, so mounting there
        // again replaces the host path and adds no second entry.
        if (m.at.drive == parsed->drive && m.at.components.size() == parsed->components.size() &&
            startsWith(m.at, *parsed)) {
            // An open root descriptor still refers to the old host folder; once closed, the next
            // resolve opens the new one.
            closeRoots();
            m.host = hostPath;
            m.range.reset();
            return;
        }
    }
    mounts_.push_back(Mount{std::move(*parsed), hostPath, std::nullopt});
}

void DriveTable::mount(std::u16string_view windowsPath, const fs::path& hostFile, ByteRange range) {
    mount(windowsPath, hostFile);
    // The call above has thrown for an invalid path, so this result can be dereferenced untested.
    const auto parsed = parseWindowsPath(windowsPath);
    for (auto& m : mounts_)
        if (m.at.components.size() == parsed->components.size() && startsWith(m.at, *parsed)) m.range = range;
}

void DriveTable::clear() {
    closeRoots();
    mounts_.clear();
}

void DriveTable::closeRoots() {
    folders_.clear();  // before the roots they were opened beneath
    for (Mount& m : mounts_) {
        if (m.rootFd >= 0) ::close(m.rootFd);
        // Back to -1, so that a second call closes nothing twice and resolve opens the root
        // afresh.
        m.rootFd = -1;
    }
}

DriveTable::~DriveTable() { closeRoots(); }

void DriveTable::releaseSpares() {
    for (auto& [key, folder] : folders_) folder->dropSpare();
}

void DriveTable::newStretch() {
    ++options_.stretch;
    // Between yields no call holds a folder: a good time to let go of many.
    constexpr std::size_t kMaxFolders = 64;
    // The limit is tested only here, so one stretch may keep more than 64. The 65th folder makes
    // the whole table go, not just the oldest entry.
    if (folders_.size() > kMaxFolders) folders_.clear();
}

void DriveTable::forgetUnder(const std::string& host) {
    std::erase_if(folders_, [&](const auto& entry) { return beneath(entry.second->host(), host); });
}

// A linear search, because the map's key also holds a root descriptor, which the caller does not
// know.
files::HostFolder* DriveTable::keptFolder(const std::string& host) {
    for (auto& [key, folder] : folders_)
        if (folder->host() == host) return folder.get();
    return nullptr;
}

files::HostFolder* DriveTable::folderOf(const Resolved& folder) {
    const std::string host = folder.host.string();
    for (Mount& m : mounts_) {
        const std::string root = m.host.string();
        if (root.size() != folder.rootLength || host.compare(0, root.size(), root) != 0 || m.rootFd < 0) continue;
        if (host.size() > root.size() && host[root.size()] != '/') continue;
        // With root "/srv/c", host "/srv/c/a/b" gives "a/b", and the root itself gives an empty
        // string.
        files::HostFolder* found = folderAt(m, host.size() > root.size() ? host.substr(root.size() + 1) : "");
        int error = 0;
        return found->fd(error) >= 0 ? found : nullptr;
    }
    return nullptr;
}

files::HostFolder* DriveTable::folderAt(Mount& mount, const std::string& relative) {
    std::string host = mount.host.string();
    if (!relative.empty()) host += '/' + relative;
    // The descriptor is part of the key because mounts may nest: "/srv/c/a" reached through a
    // mount of "/srv/c" and through one of its own needs two objects, one beneath each root. An
    // object is kept even where no such folder exists; its fd() tells.
    std::string key = host + '\n' + std::to_string(mount.rootFd);
    auto it = folders_.find(key);
    if (it == folders_.end())
        it = folders_
                 .emplace(std::move(key), std::make_unique<files::HostFolder>(host, mount.rootFd, relative, options_))
                 .first;
    return it->second.get();
}

std::optional<DriveTable::Resolved> DriveTable::resolve(std::u16string_view windowsPath) {
    const auto parsed = parseWindowsPath(windowsPath);
    if (!parsed) return std::nullopt;
    Mount* best = nullptr;
    for (auto& m : mounts_)
        if (startsWith(*parsed, m.at) && (best == nullptr || m.at.components.size() > best->at.components.size()))
            best = &m;
    if (best == nullptr) return std::nullopt;

    Resolved r;
    const std::string root = best->host.string();
    r.rootLength = root.size();
    const std::size_t first = best->at.components.size();
    const std::size_t n = parsed->components.size();
    std::vector<std::string> spelled;
    for (std::size_t i = first; i < n; ++i) spelled.push_back(utf16ToUtf8(parsed->components[i]));
    // Joins the half-open range [from, to). An empty range gives an empty string, which folderAt
    // takes as the root itself.
    const auto joined = [&](std::size_t from, std::size_t to) {
        std::string s;
        for (std::size_t i = from; i < to; ++i) s += (s.empty() ? "" : "/") + spelled[i];
        return s;
    };

    // Every look beneath the drive starts from its folder, opened once.
    if (best->rootFd < 0) best->rootFd = ::open(root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    // A drive's own folder or file: the user's, reached as the host reaches it.
    if (n == first) {
        r.driveItself = true;
        r.range = best->range;
        r.host = root;
        // Said without a look at the host: callers that refuse a missing parent let a drive's own
        // path through, and `exists` tells the rest.
        r.parentExists = true;
        r.statted = r.exists = ::stat(root.c_str(), &r.st) == 0;
        return r;
    }
    if (best->rootFd < 0) {
        r.host = root + '/' + joined(0, spelled.size());
        return r;  // no folder there: nothing beneath it exists
    }

    // The entry's folder as spelled, or else found part by part without
    // regard to letter case.
    const std::size_t parts = spelled.size() - 1;
    files::HostFolder* folder = folderAt(*best, joined(0, parts));
    int error = 0;
    if (folder->fd(error) < 0) {
        folder = nullptr;
        if (error == ELOOP) {
            // A link on the way: what it leads to may be read, never changed.
            r.folderError = ELOOP;
            r.host = root + '/' + joined(0, spelled.size());
            struct stat dir {};
            r.parentExists = ::stat(r.host.parent_path().c_str(), &dir) == 0 && S_ISDIR(dir.st_mode);
            r.statted = r.exists = ::stat(r.host.c_str(), &r.st) == 0;
            return r;
        }
        std::string relative;
        files::HostFolder* at = folderAt(*best, "");
        for (std::size_t i = 0; i < parts; ++i) {
            // Asks the folder reached so far for the on-disk name: with "Docs" on disk, a path
            // through "docs" takes `relative` from "" to "Docs".
            const auto onDisk = at->spelling(parsed->components[first + i]);
            files::HostFolder* next =
                onDisk ? folderAt(*best, relative.empty() ? *onDisk : relative + '/' + *onDisk) : nullptr;
            if (next == nullptr || next->fd(error) < 0) {
                // Below a missing component, or a file, nothing can exist.
                r.folderError = next == nullptr ? ENOENT : error;
                r.host = at->host() + '/' + (onDisk ? *onDisk : spelled[i]) + '/' + joined(i + 1, spelled.size());
                return r;
            }
            relative = relative.empty() ? *onDisk : relative + '/' + *onDisk;
            at = next;
        }
        folder = at;
    }

    r.folder = folder;
    r.parentExists = true;
    r.name = spelled.back();
    // The exact spelling goes first, so where the host has both "A.txt" and "a.txt" the one asked
    // for wins.
    bool found = folder->stat(r.name, r.entry);
    if (!found) {
        if (const auto onDisk = folder->spelling(parsed->components.back()); onDisk && *onDisk != r.name) {
            r.name = *onDisk;
            found = folder->stat(r.name, r.entry);
        }
    }
    r.host = folder->pathOf(r.name);
    // Folder, name and host are already filled in here, which is what a caller needs to create the
    // entry.
    if (!found) return r;
    r.entryStatted = true;
    // A link whose target is gone leaves `exists` false but `entryStatted` true, so it cannot be
    // read but can still be deleted or moved.
    if (!S_ISLNK(r.entry.st_mode)) {
        r.st = r.entry;
        r.statted = r.exists = true;
    } else {
        // Reading may follow a link; only changes stay beneath the drive.
        r.statted = r.exists = ::stat(r.host.c_str(), &r.st) == 0;
    }
    return r;
}

}  // namespace win32
