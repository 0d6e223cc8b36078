/*
 * Checks after a run that its page files, numbered from 10000 up to the last page, are still in
 * the page folder and look whole. checkPages lists the folder once, then opens each expected file
 * and sorts it into missing or broken; tellPageCheck prints the result and settles the exit
 * status. tellMissingPage is a narrower look at the last two pages, used to explain a file error.
 * Files are reached through the folder's descriptor, so the check follows the folder that was
 * locked even if its path has changed.
 */
#include "host/PageCheck.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <map>

#include "host/EarlierPages.h"
#include "host/OutputLock.h"

namespace host {

namespace {

constexpr std::int32_t kFirstPage = 10000;

// The page files of the folder by number, as spelled on disk.
std::map<int, std::string> pageNames(int folderFd) {
    // Comes back empty when the folder cannot be listed, and checkPages then counts every page as
    // missing.
    std::map<int, std::string> names;
    const int own = ::openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (own < 0) return names;
    DIR* dir = ::fdopendir(own);
    if (dir == nullptr) {
        ::close(own);
        return names;
    }
    while (const dirent* e = ::readdir(dir)) {
        const auto number = pageNumber(e->d_name);
        // The exact spelling first, as the program writes it.
        if (number && (!names.contains(*number) || e->d_name[0] == 'B')) names[*number] = e->d_name;
    }
    ::closedir(dir);
    return names;
}

// Bitmap is kept apart from Whole because only the last page may be one.
enum class Kind { Missing, Whole, Bitmap, Broken };

Kind kindOf(int folderFd, const std::string& name) {
    // O_NONBLOCK keeps the open from waiting on a pipe that took the file's name. A file that
    // cannot be opened for whatever reason counts as missing.
    const int fd = ::openat(folderFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return Kind::Missing;
    struct stat st {};
    // Stays so for a file under 4 bytes, too short for a JPEG's two start and two end bytes.
    Kind kind = Kind::Broken;
    std::array<unsigned char, 6> head{};
    std::array<unsigned char, 2> tail{};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        kind = Kind::Missing;
    } else if (st.st_size >= 4 && ::pread(fd, head.data(), head.size(), 0) >= 2) {
        // A JPEG starts with FF D8 and ends with FF D9. Only these ends are looked at, which finds
        // a file cut short but not damage in the middle.
        if (head[0] == 0xFF && head[1] == 0xD8 && ::pread(fd, tail.data(), 2, st.st_size - 2) == 2 && tail[0] == 0xFF &&
            tail[1] == 0xD9)
            kind = Kind::Whole;
        // A bitmap holds its own file size in bytes 2 to 5, lowest byte first: 36 84 03 00 is
        // 230454, a 320 x 240 picture of 3 bytes a pixel plus 54 bytes of headers.
        const std::uint32_t declared =
            head[2] | head[3] << 8 | head[4] << 16 | static_cast<std::uint32_t>(head[5]) << 24;
        if (head[0] == 'B' && head[1] == 'M' && declared == static_cast<std::uint64_t>(st.st_size)) kind = Kind::Bitmap;
    }
    ::close(fd);
    return kind;
}

std::string fileName(int number) { return "B" + std::to_string(number) + ".jpg"; }

// Names just the first file; an ellipsis stands for the rest.
void tell(const std::vector<std::string>& names, const char* what, std::ostream& err) {
    if (names.empty()) return;
    err << "folivex: " << names.size() << (names.size() == 1 ? " page" : " pages") << " made by this run "
        << (names.size() == 1 ? "is " : "are ") << what << " at its end (" << names.front()
        << (names.size() > 1 ? " \xE2\x80\xA6" : "") << ")\n";
}

}  // namespace

PageCheck checkPages(int folderFd, std::int32_t lastPage, bool lastMayBeBitmap) {
    PageCheck check;
    // No page was made, so there is nothing to look for.
    if (lastPage < kFirstPage) return check;
    const std::map<int, std::string> names = pageNames(folderFd);
    // For a lastPage of 10002 this checks three files. With lastMayBeBitmap a whole bitmap passes
    // as 10002 but is broken as 10001.
    for (std::int32_t n = kFirstPage; n <= lastPage; ++n) {
        const auto found = names.find(n);
        const Kind kind = found == names.end() ? Kind::Missing : kindOf(folderFd, found->second);
        if (kind == Kind::Missing)
            check.missing.push_back(fileName(n));
        else if (kind == Kind::Broken || (kind == Kind::Bitmap && !(lastMayBeBitmap && n == lastPage)))
            check.broken.push_back(found->second);
    }
    return check;
}

int tellPageCheck(const PageCheck& check, int status, std::ostream& err) {
    tell(check.missing, "missing", err);
    tell(check.broken, "not whole", err);
    // A status that is already non-zero is kept, so the earlier cause of failure is not hidden by
    // a 1.
    return (check.missing.empty() && check.broken.empty()) || status != 0 ? status : 1;
}

void tellMissingPage(const FolderLock& folder, std::int32_t lastPage, std::ostream& err) {
    if (lastPage < kFirstPage) return;
    const std::map<int, std::string> names = pageNames(folder.fd());
    // Looks at the last page, then the one before, and stops at the first that is gone. For a
    // lastPage of 10000 the lower bound leaves just that one.
    for (std::int32_t n = lastPage; n >= std::max(kFirstPage, lastPage - 1); --n) {
        const auto found = names.find(n);
        const std::string name = found == names.end() ? fileName(n) : found->second;
        struct stat st {};
        const bool there = ::fstatat(folder.fd(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
        if (there && S_ISREG(st.st_mode)) continue;
        err << "folivex: the page file " << name << " (" << (folder.path() / name).string() << ") that this run made "
            << (there ? std::string("was replaced by something that is not a file")
                      : std::string("is gone: ") + std::strerror(found == names.end() ? ENOENT : errno))
            << "; something outside the run took it\n";
        return;
    }
}

}  // namespace host
