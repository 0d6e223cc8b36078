/*
 * Finds, counts and removes numbered page files in the DCIM folders, and words what is said about
 * them. Folders are looked up in any letter case, and forEachPageFile is the one walk that both
 * counting and removing go through, so they agree on what a page file is. The clean functions are
 * for before a run and the tell functions for after it, when the last page number is known. Links
 * are not followed at the DCIM folder, the media folders or the files, so nothing is removed
 * through them.
 */
#include "host/EarlierPages.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <map>

#include "host/PageFolders.h"

namespace host {

namespace fs = std::filesystem;

namespace {

// Folds ASCII letters alone and ignores the locale, so other bytes of a name have to match
// exactly.
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool sameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

// The entry of `dir` named `name` in any letter case, the exact spelling
// first, if it is a folder itself and not a link to one.
std::optional<fs::path> subfolder(const fs::path& dir, std::string_view name) {
    std::error_code ec;
    auto isFolder = [&](const fs::path& p) { return fs::symlink_status(p, ec).type() == fs::file_type::directory; };
    if (isFolder(dir / name)) return dir / name;
    // A failed isFolder leaves its error in `ec`, but the iterator's constructor and increment
    // both set it anew before it is tested, so the search still goes on. A folder that cannot be
    // listed gives no match.
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        if (sameIgnoringCase(it->path().filename().string(), name) && isFolder(it->path())) return it->path();
    return std::nullopt;
}

// Calls `visit` with the folder's descriptor for each regular page file in
// it, until one visit fails. The folder is opened without following a link,
// and every entry is looked at as itself. Fails when the folder cannot be
// read, or as the visit failed.
win32::Result<void>
forEachPageFile(const fs::path& folder,
                const std::function<win32::Result<void>(int dirFd, const char* name, int number)>& visit) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return win32::Failure{"cannot read the folder " + folder.string() + ": " + std::strerror(errno)};
    // From here the descriptor belongs to `dir`, and closedir closes it too. It is still used for
    // fstatat and by the visits, which must not close it.
    DIR* dir = ::fdopendir(fd);
    if (dir == nullptr) {
        // The message is built before close, which may change errno.
        const win32::Failure unread{"cannot read the folder " + folder.string() + ": " + std::strerror(errno)};
        ::close(fd);
        return unread;
    }
    // Starts as a success, so a folder without page files is no failure.
    win32::Result<void> visited;
    while (const dirent* e = ::readdir(dir)) {
        const auto number = pageNumber(e->d_name);
        if (!number) continue;
        struct stat st {};
        // The descriptor ties the lookup to the folder opened above, even if its path is renamed
        // meanwhile. An entry that has vanished since it was listed is passed over.
        if (::fstatat(fd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
        visited = visit(fd, e->d_name, *number);
        if (!visited) break;
    }
    ::closedir(dir);
    return visited;
}

// The folders DCIM/NNNMEDIA numbered `from` and above that hold page files,
// by number, with how many each.
std::map<int, std::pair<fs::path, std::size_t>> laterFolders(const fs::path& appFolder, int from) {
    std::map<int, std::pair<fs::path, std::size_t>> found;
    const auto dcim = subfolder(appFolder, "DCIM");
    if (!dcim) return found;
    std::error_code ec;
    for (fs::directory_iterator it(*dcim, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // This check has to come before stoi, which throws on a name that does not start with a
        // number.
        if (!isVolumeMediaName(name.c_str())) continue;
        const int number = std::stoi(name.substr(0, 3));
        std::error_code sec;
        if (number < from || fs::symlink_status(it->path(), sec).type() != fs::file_type::directory) continue;
        // -1 lets every page number count, B00000.jpg included.
        const std::size_t files = pageFilesAbove(it->path(), -1).count;
        // The map keeps the folders in number order, whatever order the disk lists them in;
        // tellLaterFolders takes the first and last from its ends.
        if (files > 0) found[number] = {it->path(), files};
    }
    return found;
}

}  // namespace

std::optional<int> pageNumber(std::string_view name) {
    // One letter, five digits and four characters of ending make 10. With the length settled
    // first, the indexing and substr below stay inside the name: "b00012.JPG" gives 12.
    if (name.size() != 10 || lower(name[0]) != 'b' || !sameIgnoringCase(name.substr(6), ".jpg")) return std::nullopt;
    int n = 0;
    for (char c : name.substr(1, 5)) {
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + (c - '0');
    }
    return n;
}

std::optional<fs::path> pagesFolder(const fs::path& appFolder) {
    const auto dcim = subfolder(appFolder, "DCIM");
    return dcim ? subfolder(*dcim, "100MEDIA") : std::nullopt;
}

PageFiles pageFilesAbove(const fs::path& folder, int after) {
    PageFiles found;
    // A folder that cannot be read holds no page files to tell about.
    (void)forEachPageFile(folder, [&](int, const char* name, int number) -> win32::Result<void> {
        if (number <= after) return {};
        // Entries come in no set order, so both ends are tracked. A count of 0 marks the first
        // file, which sets both; the count must therefore go up after these tests.
        if (found.count == 0 || number < found.first) {
            found.first = number;
            found.firstName = name;
        }
        if (found.count == 0 || number > found.last) {
            found.last = number;
            found.lastName = name;
        }
        ++found.count;
        return {};
    });
    return found;
}

Removal removePageFiles(const fs::path& folder) {
    // `removed` goes up during the walk and `outcome` is set once it ends, so a failure still
    // comes with the number of files already gone.
    Removal r;
    r.outcome = forEachPageFile(folder, [&](int dirFd, const char* name, int) -> win32::Result<void> {
        // unlinkat removes the entry itself: never a link's target, never a folder.
        if (::unlinkat(dirFd, name, 0) != 0)
            return win32::Failure{"cannot remove " + (folder / name).string() + ": " + std::strerror(errno)};
        ++r.removed;
        return {};
    });
    return r;
}

int cleanEarlierPages(const fs::path& appFolder, std::ostream& err) {
    return cleanPageFolder(pagesFolder(appFolder), err);
}

int cleanPageFolder(const std::optional<fs::path>& folder, std::ostream& err) {
    // A missing folder counts as a success with nothing removed: the message then says 0 page
    // files and names no folder.
    const Removal r = folder ? removePageFiles(*folder) : Removal{};
    if (!r.outcome) {
        err << "folivex: " << r.outcome.error() << "\n";
        if (r.removed > 0)
            err << "folivex: " << r.removed << " page files of an earlier run were removed before that\n";
        return 2;
    }
    err << "folivex: removed " << r.removed << (r.removed == 1 ? " page file" : " page files") << " of an earlier run"
        << (folder ? " from " + folder->string() : std::string()) << "\n";
    return 0;
}

void tellEarlierPages(const fs::path& appFolder, std::int32_t lastPage, std::ostream& err) {
    tellEarlierPagesIn(pagesFolder(appFolder), lastPage, err);
}

void tellEarlierPagesIn(const std::optional<fs::path>& folder, std::int32_t lastPage, std::ostream& err) {
    // Without a last page there is nothing to measure against, so a run that made no page does not
    // call the files there an earlier run's.
    if (lastPage <= 0 || !folder) return;
    const PageFiles f = pageFilesAbove(*folder, lastPage);
    if (f.count == 0) return;
    err << "folivex: ";
    if (f.count == 1) {
        err << f.firstName << " is from an earlier run";
    } else {
        err << f.firstName << " \xE2\x80\xA6 " << f.lastName;  // an ellipsis in UTF-8
        // The number of files is given when the range has gaps: 12, 13 and 15 are 3 files where 15
        // - 12 + 1 = 4, so "(3 files)" is added.
        if (f.count != static_cast<std::size_t>(f.last - f.first + 1)) err << " (" << f.count << " files)";
        err << " are from an earlier run";
    }
    err << " (--clean removes them before a run)\n";
}

void tellLaterFolders(const fs::path& appFolder, std::size_t used, std::ostream& err) {
    // Numbering starts at 100MEDIA: a book that used 2 folders has 100 and 101, so the search
    // begins at 102.
    const auto later = laterFolders(appFolder, 100 + static_cast<int>(used));
    if (later.empty()) return;
    std::size_t files = 0;
    for (const auto& [number, folder] : later) files += folder.second;
    const std::string first = later.begin()->second.first.filename().string();
    const std::string last = later.rbegin()->second.first.filename().string();
    err << "folivex: ";
    if (later.size() == 1) {
        err << "the folder " << first;
    } else {
        // Two folders are both named, with a comma; from three on, the first and last stand for
        // the range.
        err << "the folders " << first << (later.size() == 2 ? ", " : " \xE2\x80\xA6 ") << last;
    }
    err << " in " << later.begin()->second.first.parent_path().string() << " hold" << (later.size() == 1 ? "s " : " ")
        << files << (files == 1 ? " page file" : " page files")
        << " from an earlier run, shown after this book (--clean removes them before a run)\n";
}

int cleanLaterFolders(const fs::path& appFolder, std::size_t used, std::ostream& err) {
    // Goes through a finished list, so removing files does not disturb the search. The first
    // failure stops it, with the folders before it already emptied.
    for (const auto& [number, folder] : laterFolders(appFolder, 100 + static_cast<int>(used)))
        if (cleanPageFolder(folder.first, err) != 0) return 2;
    return 0;
}

}  // namespace host
