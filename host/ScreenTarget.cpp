/*
 * Decides whether a screen picture may be written where the user asks, and writes it so that a
 * half-made one does not appear under its final name. saveScreen repeats none of the tests of
 * checkScreenTarget, so the check has to come first. Both resolve the name with placeOf and so
 * mean the same place while the folders stay as they are. The picture goes to a temporary name in
 * the same folder and is then renamed over the final one.
 */
#include "host/ScreenTarget.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "host/PageFolders.h"
#include "host/PngWriter.h"
#include "host/StopSignals.h"
#include "platform/win32/files/WriteBeside.h"

namespace host {

namespace fs = std::filesystem;

namespace {

struct Identity {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const Identity&) const = default;
};

// Follows links, so a link and its target count as the same file. There is no value when the path
// cannot be reached.
std::optional<Identity> identityOf(const fs::path& p) {
    struct stat st {};
    if (::stat(p.c_str(), &st) != 0) return std::nullopt;
    return Identity{st.st_dev, st.st_ino};
}

bool endsInPng(const std::string& name) {
    // A bare ".png" is refused: something must stand before the ending.
    if (name.size() <= 4) return false;
    std::string tail = name.substr(name.size() - 4);
    for (char& c : tail) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    return tail == ".png";
}

// The place the picture's name stands for: its folder with every link and
// ".." resolved as far as the folder exists, then the name itself.
fs::path placeOf(const fs::path& screen) {
    std::error_code ec;
    const fs::path absolute = fs::absolute(screen, ec);
    const fs::path folder = fs::weakly_canonical(absolute.parent_path(), ec);
    // The last name is left unresolved, so saving replaces a link of that name and not the file it
    // points to.
    return (ec ? absolute.parent_path().lexically_normal() : folder) / absolute.filename();
}

// The page folders' parent DIR/DCIM, in each spelling that exists now.
std::vector<Identity> dcimFolders(const fs::path& outDir) {
    std::vector<Identity> found;
    std::error_code ec;
    for (fs::directory_iterator it(outDir, ec), end; !ec && it != end; it.increment(ec))
        if (isDcimName(it->path().filename().c_str()))
            if (const auto id = identityOf(it->path())) found.push_back(*id);
    return found;
}

// Beneath DIR/DCIM by its resolved path (also when the folders are still to
// be made), or beneath one of the existing DCIM folders by device and inode
// (also when another mount shows the same folder elsewhere).
bool inPageFolders(const fs::path& place, const fs::path& outDir) {
    std::error_code ec;
    const fs::path out = fs::weakly_canonical(fs::absolute(outDir, ec), ec);
    const fs::path rel = place.lexically_relative(out);
    std::vector<std::string> parts;
    for (const auto& part : rel) parts.push_back(part.string());
    // DIR/DCIM/x.png gives the parts DCIM and x.png and matches; a place outside DIR begins with
    // ".." and is left to the walk below.
    if (parts.size() >= 2 && isDcimName(parts[0].c_str())) return true;
    const std::vector<Identity> dcims = dcimFolders(outDir);
    // Climbs from the picture's folder to the root, whose parent is itself. Folders still to be
    // made have no identity and are passed over.
    for (fs::path up = place.parent_path();; up = up.parent_path()) {
        if (const auto id = identityOf(up))
            for (const Identity& d : dcims)
                if (*id == d) return true;
        if (up == up.parent_path()) break;
    }
    return false;
}

}  // namespace

win32::Result<void> checkScreenTarget(const fs::path& screen, const fs::path& document, const fs::path& outDir) {
    if (screen.empty()) return {};
    if (!endsInPng(screen.filename().string())) return win32::Failure{"its name does not end in .png"};
    const fs::path place = placeOf(screen);
    std::error_code ec;
    if (fs::is_directory(place, ec)) return win32::Failure{"it is a folder"};
    const auto target = identityOf(place);
    const auto doc = identityOf(document);
    // Both must exist to be compared, so two missing files do not count as equal. A symbolic or
    // hard link to the document is refused as well.
    if (target && doc && *target == *doc) return win32::Failure{"it is the document"};
    if (inPageFolders(place, outDir))
        return win32::Failure{"it lies in the page folders under " + (outDir / "DCIM").string()};
    return {};
}

win32::Result<void> saveScreen(const win32::pixels::Surface& surface, const fs::path& screen) {
    const fs::path place = placeOf(screen);
    // Each later step names its files relative to this descriptor, so all of them act in the same
    // folder even if its path is renamed meanwhile.
    const int dir = ::open(place.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC);
    if (dir < 0) return win32::Failure{std::strerror(errno)};
    const std::string name = place.filename().string();
    const std::string temporary = name + win32::files::kTemporarySuffix;
    int watch = -1;
    std::string why;
    struct stat written {};
    const auto failed = [&](const char* reason) {
        why = reason;
        return false;
    };
    const win32::files::BesideResult result = win32::files::writeBeside({
        .clearLeftover =
            [&] {
                ::unlinkat(dir, temporary.c_str(), 0);
                watch = stop::watchTemporary(dir, temporary.c_str());
            },
        .writeTemporary =
            [&] {
                // O_EXCL makes the open fail if anything, even a link, already has the temporary
                // name. So a leftover must be gone by now, and `written` describes a file created
                // here.
                const int fd = ::openat(dir, temporary.c_str(),
                                        O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
                if (fd < 0) return failed(std::strerror(errno));
                // Noted before the picture is written, as writePng closes the descriptor.
                if (::fstat(fd, &written) != 0) {
                    ::close(fd);
                    return failed(std::strerror(errno));
                }
                // The writer closes the file.
                const win32::Result<void> png = writePng(surface, fd);
                // `failed` copies the text into `why`, which outlives the result it comes from.
                return png ? true : failed(png.error().c_str());
            },
        .moveIntoPlace =
            [&] {
                if (::renameat(dir, temporary.c_str(), dir, name.c_str()) != 0) return failed(std::strerror(errno));
                // A rename keeps device and inode, so the file now under the final name must match
                // what was noted in `written`.
                struct stat arrived {};
                if (::fstatat(dir, name.c_str(), &arrived, AT_SYMLINK_NOFOLLOW) != 0 ||
                    arrived.st_dev != written.st_dev || arrived.st_ino != written.st_ino)
                    return failed("another file was put at its temporary name meanwhile");
                return true;
            },
        .removeTemporary = [&] { ::unlinkat(dir, temporary.c_str(), 0); },
    });
    // The watch was given `dir`, so it is ended before that descriptor is closed and its number
    // can be reused.
    stop::forgetTemporary(watch);
    ::close(dir);
    if (result != win32::files::BesideResult::InPlace) return win32::Failure{why};
    return {};
}

}  // namespace host
