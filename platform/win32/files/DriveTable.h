// Maps Windows paths of the emulated machine onto host paths. A look-up only
// looks: it changes nothing on disk. The host folders it finds are kept, one
// object each (HostFolder.h), and every change goes through them.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/win32/files/HostFolder.h"
#include "platform/win32/files/WindowsPath.h"

namespace win32 {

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
        std::filesystem::path host;      // host path, existing components in their on-disk spelling
        bool exists = false;             // the whole path exists on the host (links followed)
        bool parentExists = false;       // every component but the last exists, as folders
        std::size_t rootLength = 0;      // `host` begins with the mount's host path, this long
        std::optional<ByteRange> range;  // the part of the file shown, when the path is a file mounted so
        // The folder holding the entry, opened beneath the drive's host folder
        // with no symbolic link on the way. Null for a drive's own folder or
        // file, below a missing folder, or when `folderError` says why (ELOOP:
        // a link on the way).
        files::HostFolder* folder = nullptr;
        int folderError = 0;
        std::string name;          // the entry's name in `folder`, on-disk spelling when it exists
        bool driveItself = false;  // the path is a drive's own folder or file
        bool statted = false;      // `st` is the status of `host` (links followed)
        struct stat st {};
        bool entryStatted = false;  // `entry` is the status of the entry itself (a link not followed)
        struct stat entry {};
    };

    // Resolves each component without regard to letter case, keeping the
    // on-disk spelling of those that exist. Empty when the path is invalid
    // or lies under no mount.
    std::optional<Resolved> resolve(std::u16string_view windowsPath);

    // A yield: the folders kept are opened beneath their drives again at
    // their next use.
    void newStretch();
    // The machine is about to move or remove the folder `host`: what is kept
    // of it and beneath it goes (their spares removed).
    void forgetUnder(const std::string& host);
    // The host folder a look-up found to be a folder, to look into; null
    // when it is not one beneath a drive's folder without links on the way.
    files::HostFolder* folderOf(const Resolved& folder);
    // The kept folder `host`, if any (nothing is opened).
    files::HostFolder* keptFolder(const std::string& host);
    // Removes the spare files, leaving the host's folders as the machine
    // sees them (at the end of a run and of the machine).
    void releaseSpares();

    // Test and benchmark switches.
    files::FolderOptions& options() { return options_; }

private:
    struct Mount {
        WindowsPath at;
        std::filesystem::path host;
        std::optional<ByteRange> range;
        int rootFd = -1;  // opened on first use; the folder is the user's, links and all
    };
    files::HostFolder* folderAt(Mount& mount, const std::string& relative);
    void closeRoots();
    std::vector<Mount> mounts_;
    files::FolderOptions options_;
    std::unordered_map<std::string, std::unique_ptr<files::HostFolder>> folders_;  // by host path
};

}  // namespace win32
