// Maps Windows paths of the emulated machine onto host paths.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <sys/stat.h>

#include "platform/win32/files/FolderCache.h"
#include "platform/win32/files/MetaCache.h"
#include "platform/win32/files/OldTail.h"
#include "platform/win32/files/SpareFiles.h"

namespace win32 {

// A Windows path (drive letter, backslashes) split into its components.
struct WindowsPath {
    char16_t drive = 0;                      // upper-case letter
    std::vector<std::u16string> components;  // without separators, no "." or ".."
};

// Parses "C:\a\b" (also with forward slashes). Rejects relative paths,
// "..", device names and characters Windows forbids in names.
std::optional<WindowsPath> parseWindowsPath(std::u16string_view path);

// Case-insensitive names of the host folders looked into, so that finding
// that a name is missing does not read the folder again each time. A folder
// is read anew when its modification time shows a change this machine did
// not make itself.
class DirectoryIndex {
public:
    // `mtime` is the folder's, when its status is at hand.
    std::optional<std::string> find(const std::string& dir, std::u16string_view name,
                                    std::optional<std::int64_t> mtime = std::nullopt);
    // True when the folder was read and had no entry of the name then; with
    // `mtime`, also that the folder has not changed since (its modification
    // time is that).
    bool lacks(const std::string& dir, std::u16string_view name,
               std::optional<std::int64_t> mtime = std::nullopt) const;
    // `folderFd`, when not -1, is the folder of the entry (of `to`), open.
    void added(const std::filesystem::path& host, int folderFd = -1);
    void removed(const std::filesystem::path& host, int folderFd = -1);
    // One entry renamed within its folder: one look at the folder.
    void renamed(const std::filesystem::path& from, const std::filesystem::path& to, int fromFolderFd = -1,
                 int toFolderFd = -1);

private:
    static constexpr std::size_t kMaxFolders = 64;
    struct Folder {
        std::int64_t mtime = 0;
        std::unordered_map<std::u16string, std::string> names;  // folded name -> on-disk name
    };
    std::unordered_map<std::string, Folder> dirs_;
};

// Bytes [begin, end) of a file.
struct ByteRange {
    std::uint64_t begin = 0;
    std::uint64_t end = 0;
};

class DriveTable {
public:
    DriveTable() = default;
    ~DriveTable();  // removes the spare files
    DriveTable(const DriveTable&) = delete;
    DriveTable& operator=(const DriveTable&) = delete;

    // Makes the Windows folder or file `windowsPath` stand for the host path.
    // The longest mounted prefix wins; paths under no mount do not exist.
    void mount(std::u16string_view windowsPath, const std::filesystem::path& hostPath);
    // Makes the Windows file `windowsPath` show only `range` of the host
    // file; whoever opens it reads that range (the Notepad stand-in does).
    void mount(std::u16string_view windowsPath, const std::filesystem::path& hostFile, ByteRange range);
    void clear();

    struct Resolved {
        std::filesystem::path host;             // host path, existing components in their on-disk spelling
        bool exists = false;                    // the whole path exists on the host
        bool parentExists = false;              // every component but the last exists, as folders
        std::size_t rootLength = 0;             // `host` begins with the mount's host path, this long
        std::optional<ByteRange> range;         // the part of the file shown, when the path is a file mounted so
        int rootFd = -1;                        // the mount's host folder, opened once by the table (it keeps it)
        files::FolderCache* folders = nullptr;  // the table's folders beneath the mount's
        bool absent = false;                    // no entry of any kind has the last name (the folder index says so)
        bool statted = false;                   // `st` is the status of `host` (links followed), taken by the look-up
        struct stat st {};
        // `entry` is the status of the entry itself (a link not followed),
        // taken by the look-up of the path as spelled.
        bool entryStatted = false;
        struct stat entry {};
    };

    // Resolves each component without regard to letter case, keeping the
    // on-disk spelling of those that exist. Empty when the path is invalid
    // or lies under no mount. A look-up gives the file that still has its
    // spare's name the name it has for the machine first, unless
    // `leaveUnnamed` (the move that gives it its last name).
    std::optional<Resolved> resolve(std::u16string_view windowsPath, bool leaveUnnamed = false) const;

    // A new file taken over from a spare keeps the spare's name on disk
    // until it moves to the name it is to keep, or until anything else
    // looks up a path: the name it has for the machine meanwhile would cost
    // a rename that nothing sees. On disk it is in the same folder, and its
    // name ends in the temporaries' suffix, as every spare's does.
    struct Unnamed {
        std::filesystem::path named;   // host path the machine knows it by
        std::filesystem::path onDisk;  // host path it has
        std::size_t rootLength = 0;    // of the drive's host folder in both
        dev_t device = 0;
        ino_t inode = 0;
    };
    // The one kept before gets its name first.
    void keepUnnamed(Unnamed file);
    const Unnamed* unnamed() const { return unnamed_ ? &*unnamed_ : nullptr; }
    void forgetUnnamed() { unnamed_.reset(); }
    // Renames it to its name, when it is still the file kept.
    void nameUnnamed() const;

    // The machine tells of the entries it makes and removes itself, and of
    // the folders they are in when it has them open.
    void noteAdded(const std::filesystem::path& host, int folderFd = -1);
    void noteRemoved(const std::filesystem::path& host, int folderFd = -1);
    void noteRenamed(const std::filesystem::path& from, const std::filesystem::path& to, int fromFolderFd = -1,
                     int toFolderFd = -1);

    // Folders beneath the drives, kept open for one stretch between yields.
    files::FolderCache& folders() { return folders_; }
    // Attributes and creation times of files looked at or written.
    files::MetaCache& meta() { return meta_; }

    // Files kept for reuse, which no look-up finds.
    files::SpareFiles& spares() { return spares_; }
    // Spare bytes still in new files open now; every look-up cuts them off first.
    files::OldTails& tails() { return tails_; }
    // Removes them, leaving the host's folders as the machine sees them
    // (at the end of a run and of the machine).
    void releaseSpares();

private:
    struct Mount {
        WindowsPath at;
        std::filesystem::path host;
        std::optional<ByteRange> range;
        mutable int rootFd = -1;  // opened on first use; the folder is the user's, links and all
    };
    void closeRoots();
    std::vector<Mount> mounts_;
    mutable DirectoryIndex index_;
    mutable files::FolderCache folders_;
    files::MetaCache meta_;
    files::SpareFiles spares_;
    mutable files::OldTails tails_;
    mutable std::optional<Unnamed> unnamed_;
};

// Case-insensitive comparison of UTF-16 names the way the machine's file
// system compares them (Latin and Cyrillic letters fold).
bool namesEqualIgnoreCase(std::u16string_view a, std::u16string_view b);
char16_t foldCase(char16_t c);

}  // namespace win32
