/*
 * Turns paths of the emulated machine into host paths, matching names without regard to case on a
 * file system that tells cases apart. A path is parsed into components, given to the longest mount
 * it lies under, then tried as spelled, through the folder index, and at last component by
 * component. Look-ups are const yet fill shared state: mount descriptors, open folders, the index
 * and the file still waiting for its name. The index trusts a folder while its modification time
 * matches, so changes the machine makes itself have to be reported through the note calls. Roots
 * are opened on first use and closed by hand.
 */
#include "platform/win32/files/DriveTable.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "platform/win32/files/EntryFolder.h"
#include "platform/win32/kernel/CodePage.h"

namespace win32 {

namespace fs = std::filesystem;

// Folds one UTF-16 unit to upper case; a unit outside these ranges comes back as it is. U+0451
// becomes U+0401, for example. U+00F7 is left out because it is the division sign, and subtracting
// 32 would make it equal to the multiplication sign.
char16_t foldCase(char16_t c) {
    if (c >= u'a' && c <= u'z') return static_cast<char16_t>(c - 32);
    if (c >= 0x0430 && c <= 0x044F) return static_cast<char16_t>(c - 0x20);  // а..я
    if (c >= 0x0450 && c <= 0x045F) return static_cast<char16_t>(c - 0x50);  // ѐ..џ
    if (c >= 0x00E0 && c <= 0x00FE && c != 0x00F7) return static_cast<char16_t>(c - 32);
    return c;
}

// Folding maps one unit to one unit, so names of different length cannot match, and the check also
// keeps b[i] in range.
bool namesEqualIgnoreCase(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (foldCase(a[i]) != foldCase(b[i])) return false;
    return true;
}

namespace {

std::int64_t nanosOf(const struct timespec& ts) {
    return static_cast<std::int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

// Slashes are not listed because parseWindowsPath splits on them before it asks here.
bool forbiddenInName(char16_t c) {
    return c < 0x20 || c == u'<' || c == u'>' || c == u':' || c == u'"' || c == u'|' || c == u'?' || c == u'*';
}

// Only the part before the first dot counts, so "nul.txt" is a device name as much as "NUL" is.
bool isDeviceName(std::u16string_view name) {
    const std::u16string_view base = name.substr(0, name.find(u'.'));
    if (base.size() != 3 && base.size() != 4) return false;
    static constexpr std::u16string_view kDevices[] = {u"CON",  u"PRN",  u"AUX",  u"NUL",  u"COM1", u"COM2",
                                                       u"COM3", u"COM4", u"LPT1", u"LPT2", u"LPT3"};
    for (const std::u16string_view d : kDevices)
        if (namesEqualIgnoreCase(base, d)) return true;
    return false;
}

// Compares whole components, so C:\ab is not beneath C:\a. A path counts as its own prefix. The
// drives need no folding, as the parser stores them in upper case.
bool startsWith(const WindowsPath& path, const WindowsPath& prefix) {
    if (path.drive != prefix.drive || path.components.size() < prefix.components.size()) return false;
    for (std::size_t i = 0; i < prefix.components.size(); ++i)
        if (!namesEqualIgnoreCase(path.components[i], prefix.components[i])) return false;
    return true;
}

}  // namespace

// "c:/Games\.\Save. " gives drive C with the components Games and Save; "C:" alone gives the drive
// with no components.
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
        // Doubled and trailing separators leave an empty part here, which is skipped just like
        // ".".
        if (current.empty() || current == u".") {
            current.clear();
            return true;
        }
        if (current == u"..") return false;
        // Windows drops trailing dots and blanks of a name.
        while (!current.empty() && (current.back() == u'.' || current.back() == u' ')) current.pop_back();
        // A name of dots alone, such as "...", is empty by now and makes the whole path invalid.
        // The device check comes after the trimming so that "NUL " is caught too.
        if (current.empty() || isDeviceName(current)) return false;
        out.components.push_back(std::move(current));
        // A moved-from string has no specified content, so it is emptied before the next part is
        // gathered.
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
    // The last part has no separator after it to flush it.
    if (!flush()) return std::nullopt;
    return out;
}

// Throws std::invalid_argument for a path that does not parse. Mounting on a path already mounted,
// in any letter case, replaces that mount, so no two mounts share a path.
void DriveTable::mount(std::u16string_view windowsPath, const fs::path& hostPath) {
    auto parsed = parseWindowsPath(windowsPath);
    if (!parsed) throw std::invalid_argument("not an absolute Windows path: " + utf16ToUtf8(windowsPath));
    for (auto& m : mounts_) {
        if (m.at.drive == parsed->drive && m.at.components.size() == parsed->components.size() &&
            startsWith(m.at, *parsed)) {
            // Everything tied to the old host folder goes with it: the range, the cached folders
            // and the root descriptor. With -1 the next look-up opens the new folder.
            m.host = hostPath;
            m.range.reset();
            folders_.clear();
            if (m.rootFd >= 0) ::close(m.rootFd);
            m.rootFd = -1;
            return;
        }
    }
    mounts_.push_back(Mount{std::move(*parsed), hostPath, std::nullopt});
}

// The plain mount runs first because it clears any range of an earlier mount. It also throws on a
// bad path, so the second parse can be dereferenced.
void DriveTable::mount(std::u16string_view windowsPath, const fs::path& hostFile, ByteRange range) {
    mount(windowsPath, hostFile);
    const auto parsed = parseWindowsPath(windowsPath);
    for (auto& m : mounts_)
        if (m.at.components.size() == parsed->components.size() && startsWith(m.at, *parsed)) m.range = range;
}

// The roots are closed before the mounts are dropped, since a Mount does not close its descriptor
// itself and it would leak.
void DriveTable::clear() {
    nameUnnamed();
    closeRoots();
    mounts_.clear();
}

void DriveTable::closeRoots() {
    folders_.clear();
    for (Mount& m : mounts_) {
        if (m.rootFd >= 0) ::close(m.rootFd);
        m.rootFd = -1;
    }
}

DriveTable::~DriveTable() {
    releaseSpares();
    closeRoots();
}

// The waiting file is named first, while it still carries a spare's name on disk.
void DriveTable::releaseSpares() {
    nameUnnamed();
    for (const files::Spare& s : spares_.takeAll()) files::removeSpare(s);
}

// There is room for one waiting file only. Without naming the earlier one first, it would be
// forgotten under its spare's name.
void DriveTable::keepUnnamed(Unnamed file) {
    nameUnnamed();
    unnamed_ = std::move(file);
}

void DriveTable::nameUnnamed() const {
    if (!unnamed_) return;
    const Unnamed file = std::move(*unnamed_);
    // Emptied before the work starts, so each kept file gets a single attempt, whatever comes of
    // it.
    unnamed_.reset();
    // No root descriptor or folder cache is set, so EntryFolder opens the folder for itself and
    // closes it on return.
    Resolved where;
    where.host = file.onDisk;
    where.rootLength = file.rootLength;
    int error = 0;
    const auto folder = files::EntryFolder::open(where, error);
    if (!folder) return;
    // Only the very file kept, under the spare's name still, and only onto
    // a free name: whatever else took either name since stays as it is.
    struct stat st {};
    if (!folder->status(st) || st.st_dev != file.device || st.st_ino != file.inode) return;
    const std::string to = file.named.filename().string();
    // RENAME_NOREPLACE makes the test for a free name and the rename one step, so a file created
    // in between is not overwritten.
    if (::renameat2(folder->fd(), folder->name().c_str(), folder->fd(), to.c_str(), RENAME_NOREPLACE) == 0) {
        index_.renamed(file.onDisk, file.named, folder->fd(), folder->fd());
    } else if (errno == EEXIST) {
        // Someone else made a file of its name meanwhile, which the machine
        // now finds there: this one would only be a stray temporary.
        ::unlinkat(folder->fd(), folder->name().c_str(), 0);
    }
}

// Tries the cheapest way first: a name the index knows is missing, the path as spelled, the last
// name in a folder spelled as on disk, then the full walk. Empty only for an invalid path or one
// under no mount; a missing file still gets a result with the host path it would have.
std::optional<DriveTable::Resolved> DriveTable::resolve(std::u16string_view windowsPath, bool leaveUnnamed) const {
    // Has to come before the first stat, or sizes would include the spare bytes at the end of open
    // files.
    tails_.settleAll();
    if (!leaveUnnamed) nameUnnamed();
    const auto parsed = parseWindowsPath(windowsPath);
    if (!parsed) return std::nullopt;
    const Mount* best = nullptr;
    for (const auto& m : mounts_)
        if (startsWith(*parsed, m.at) && (best == nullptr || m.at.components.size() > best->at.components.size()))
            best = &m;
    if (best == nullptr) return std::nullopt;

    Resolved r;
    r.rootLength = best->host.string().size();
    // Every change beneath the drive starts from its folder: opened once.
    if (best->rootFd < 0) best->rootFd = ::open(best->host.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    // Stays -1 when the mount stands for a single file, which O_DIRECTORY refuses; the look-ups
    // then use whole host paths.
    r.rootFd = best->rootFd;
    r.folders = &folders_;
    // Only the mounted path itself shows a range, not one beneath it.
    if (parsed->components.size() == best->at.components.size()) r.range = best->range;
    const std::size_t first = best->at.components.size();
    const std::size_t n = parsed->components.size();

    // The path as spelled, when it exists, is its own resolution: one stat,
    // from the drive's folder (opened once, as every change starts there).
    std::string exact = best->host.string();
    // Where the part below the root starts: for the root "/srv/c" it is 7, so "/srv/c/Docs/a.txt"
    // is looked up as "Docs/a.txt".
    const std::size_t relativeAt = exact.size() + 1;
    for (std::size_t i = first; i < n; ++i) {
        exact += '/';
        exact += utf16ToUtf8(parsed->components[i]);
    }
    const bool fromRoot = best->rootFd >= 0 && n > first;
    const auto statBeneath = [&](const std::string& path, struct stat& out, int flags = 0) {
        if (!fromRoot || path.size() < relativeAt)
            return flags == 0 ? ::stat(path.c_str(), &out) : ::lstat(path.c_str(), &out);
        return ::fstatat(best->rootFd, path.c_str() + relativeAt, &out, flags);
    };
    // A name the index of its folder does not hold, while nothing changed
    // the folder since it was read, is missing: a look at the folder does
    // instead of one for the name.
    if (fromRoot) {
        const std::size_t slash = exact.rfind('/');
        if (slash >= relativeAt) {
            const std::string folder = exact.substr(0, slash);
            struct stat dir {};
            // The first question costs no system call and rules out most of the work when the name
            // may be there. Only then is the folder's status taken, and the second question asks
            // whether the list is still current.
            if (index_.lacks(folder, parsed->components[n - 1]) && statBeneath(folder, dir) == 0 &&
                S_ISDIR(dir.st_mode) && index_.lacks(folder, parsed->components[n - 1], nanosOf(dir.st_mtim))) {
                r.parentExists = true;
                r.absent = true;
                r.host = std::move(exact);
                return r;
            }
        }
    }

    // The entry first: unless it is a link, that is also where it leads.
    struct stat st {};
    bool found = false;
    if (statBeneath(exact, r.entry, AT_SYMLINK_NOFOLLOW) == 0) {
        r.entryStatted = true;
        // For anything but a link the status just taken serves for both; a link needs a second
        // look to see its target.
        found = !S_ISLNK(r.entry.st_mode) ? (st = r.entry, true) : statBeneath(exact, st) == 0;
        if (!found) r.entryStatted = false;  // a link that leads nowhere: looked at anew below
    }
    if (found) {
        // A spare is on disk but missing for the machine, so `statted` can be true while `exists`
        // is false.
        r.exists = !spares_.isSpare(exact);
        r.host = std::move(exact);
        r.parentExists = true;
        r.statted = true;
        r.st = st;
        return r;
    }

    // A missing last part in a folder spelled as it is on disk (a new
    // file, a temporary) costs a look at the folder and its index.
    if (n > first) {
        const std::size_t slash = exact.rfind('/');
        const std::string folder = exact.substr(0, slash);
        const bool atRoot = folder.size() < relativeAt;
        if ((atRoot && fromRoot ? ::fstat(best->rootFd, &st) : statBeneath(folder, st)) == 0 && S_ISDIR(st.st_mode)) {
            r.parentExists = true;
            // Handing over the time just read saves the index a stat of its own. For "README.TXT"
            // it may return "ReadMe.txt", which then goes into the host path.
            const auto onDisk = index_.find(folder, parsed->components[n - 1], nanosOf(st.st_mtim));
            r.host = onDisk ? folder + '/' + *onDisk : std::move(exact);
            // A link that leads nowhere is listed in its folder, so it is neither absent nor
            // existing.
            r.absent = !onDisk;
            r.statted = onDisk && statBeneath(r.host.string(), st) == 0;
            if (r.statted) r.st = st;
            r.exists = r.statted && !spares_.isSpare(r.host);
            return r;
        }
    }

    // Otherwise component by component, finding each without regard to case.
    std::string current = best->host.string();
    bool exists = ::stat(current.c_str(), &st) == 0;
    bool isDir = exists && S_ISDIR(st.st_mode);
    r.parentExists = true;
    for (std::size_t i = first; i < n; ++i) {
        const std::u16string& want = parsed->components[i];
        const std::string spelled = utf16ToUtf8(want);
        const bool last = i + 1 == n;
        if (!exists || !isDir) {
            // Below a missing component nothing can exist.
            r.parentExists = false;
            exists = false;
            current += '/';
            current += spelled;
            continue;
        }
        std::string next = current + '/' + spelled;
        // lstat accepts a dangling link as an exact match; the index is asked only when no entry
        // has this spelling.
        if (::lstat(next.c_str(), &st) != 0) {
            if (auto onDisk = index_.find(current, want)) next = current + '/' + *onDisk;
        }
        current = std::move(next);
        exists = ::stat(current.c_str(), &st) == 0;
        isDir = exists && S_ISDIR(st.st_mode);
        // A missing last component leaves the parent as found; one missing earlier means there is
        // no parent folder.
        if (!exists && !last) r.parentExists = false;
    }
    r.host = std::move(current);
    r.exists = exists && !spares_.isSpare(r.host);
    if (exists) {
        r.statted = true;
        r.st = st;
    }
    return r;
}

// Without these reports each change of the machine's own would alter the folder's time and make
// the next find read the whole folder again.
void DriveTable::noteAdded(const fs::path& host, int folderFd) { index_.added(host, folderFd); }
void DriveTable::noteRemoved(const fs::path& host, int folderFd) { index_.removed(host, folderFd); }
void DriveTable::noteRenamed(const fs::path& from, const fs::path& to, int fromFolderFd, int toFolderFd) {
    index_.renamed(from, to, fromFolderFd, toFolderFd);
}

// ---- DirectoryIndex ------------------------------------------------------

namespace {

std::int64_t mtimeOf(const std::string& dir) {
    struct stat st {};
    // With -1 the folder no longer matches the time stored when it was read.
    if (::stat(dir.c_str(), &st) != 0) return -1;
    return nanosOf(st.st_mtim);
}

// The folder's, from its descriptor when there is one.
std::int64_t mtimeOf(const std::string& dir, int folderFd) {
    struct stat st {};
    if (folderFd < 0) return mtimeOf(dir);
    if (::fstat(folderFd, &st) != 0) return -1;
    return nanosOf(st.st_mtim);
}

// Uses the same folding as namesEqualIgnoreCase, so equal keys mean equal names.
std::u16string folded(std::u16string_view name) {
    std::u16string f(name);
    for (auto& c : f) c = foldCase(c);
    return f;
}

}  // namespace

std::optional<std::string> DirectoryIndex::find(const std::string& dir, std::u16string_view name,
                                                std::optional<std::int64_t> known) {
    // Taken before the folder is read: if a change during the read moves the time on, the next
    // call reads again.
    const std::int64_t mtime = known ? *known : mtimeOf(dir);
    auto it = dirs_.find(dir);
    if (it == dirs_.end() || it->second.mtime != mtime) {
        // Read the folder once; later look-ups in it cost a hash look-up
        // while nothing but this machine changes it.
        if (dirs_.size() >= kMaxFolders) dirs_.clear();
        Folder f;
        f.mtime = mtime;
        std::error_code ec;
        // An error ends the loop instead of throwing; a folder that cannot be opened is kept with
        // no names.
        for (fs::directory_iterator d(dir, ec), end; !ec && d != end; d.increment(ec)) {
            const std::string onDisk = d->path().filename().string();
            // When "a.txt" and "A.TXT" both exist, emplace keeps whichever the iterator gives
            // first.
            f.names.emplace(folded(utf8ToUtf16(onDisk)), onDisk);
        }
        // The iterator is set anew, as clearing the table or inserting may have made the old one
        // invalid.
        it = dirs_.insert_or_assign(dir, std::move(f)).first;
    }
    const auto hit = it->second.names.find(folded(name));
    if (hit == it->second.names.end()) return std::nullopt;
    return hit->second;
}

// False also when the folder was never read, so false means "not known to be missing", not
// "present".
bool DirectoryIndex::lacks(const std::string& dir, std::u16string_view name, std::optional<std::int64_t> mtime) const {
    const auto it = dirs_.find(dir);
    return it != dirs_.end() && (!mtime || it->second.mtime == *mtime) && !it->second.names.contains(folded(name));
}

void DirectoryIndex::added(const fs::path& host, int folderFd) {
    const std::string dir = host.parent_path().string();
    auto it = dirs_.find(dir);
    // A folder not read yet needs no note: find will read it whole, this entry included.
    if (it == dirs_.end()) return;
    const std::string name = host.filename().string();
    it->second.names.insert_or_assign(folded(utf8ToUtf16(name)), name);
    // Takes over the time after the machine's own change, so that it does not pass for someone
    // else's.
    it->second.mtime = mtimeOf(dir, folderFd);
}

void DirectoryIndex::removed(const fs::path& host, int folderFd) {
    const std::string dir = host.parent_path().string();
    auto it = dirs_.find(dir);
    if (it == dirs_.end()) return;
    it->second.names.erase(folded(utf8ToUtf16(host.filename().string())));
    it->second.mtime = mtimeOf(dir, folderFd);
}

void DirectoryIndex::renamed(const fs::path& from, const fs::path& to, int fromFolderFd, int toFolderFd) {
    const std::string dir = to.parent_path().string();
    // Between two folders both lists and both times change, so it is handled as a removal and an
    // addition.
    if (from.parent_path().string() != dir) {
        removed(from, fromFolderFd);
        added(to, toFolderFd);
        return;
    }
    auto it = dirs_.find(dir);
    if (it == dirs_.end()) return;
    // Erased before the insert: for a rename from "a.txt" to "A.txt" both names have the key
    // "A.TXT", and the other order would drop the new entry.
    it->second.names.erase(folded(utf8ToUtf16(from.filename().string())));
    const std::string name = to.filename().string();
    it->second.names.insert_or_assign(folded(utf8ToUtf16(name)), name);
    it->second.mtime = mtimeOf(dir, toFolderFd);
}

}  // namespace win32
