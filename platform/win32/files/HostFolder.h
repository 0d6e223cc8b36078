// One host folder beneath a drive, as the machine's files see it. Every
// look at its entries and every change to them goes through here, and so do
// the few things kept between calls for speed:
//
// - its descriptor, opened beneath the drive's host folder with no symbolic
//   link on the way, kept for one stretch of the program between two yields
//   (someone else's move of the folder is not seen as it happens, so the
//   first call after a yield opens it beneath the drive again);
// - the case-insensitive index of its names, read again when the folder's
//   modification time shows a change the machine did not make;
// - the attributes and creation times of its files, each remembered with
//   the status it was read at (device, inode, size, last write, mode) and
//   used only while the file's status is that;
// - one spare: a file a rename replaced, kept hidden for the next new file,
//   which takes it over only when its descriptor shows the very file kept
//   (device, inode, change time, one link, owner, size). It saves making an
//   inode and freeing one a page: without it the whole-process benchmark
//   ran a page 15 to 40 % slower here (ext4).
//
// A write only ever creates: a new file is made with O_CREAT | O_EXCL (or is
// the spare, checked), never opened by a name that may lead elsewhere, and
// nothing here opens an existing name in a way that can block.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/win32/files/StoredMeta.h"

namespace win32::files {

// What the drive table shares with its folders.
struct FolderOptions {
    unsigned long stretch = 1;        // counts yields; a kept descriptor holds for one
    bool walkWithoutOpenat2 = false;  // test switch: the walk kernels without openat2 take
    bool keepSpares = true;           // keep a replaced file for the next new one
};

// The parts of a file's status that tell it is the file something was read
// from, unchanged.
struct Stamp {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    std::int64_t lastWriteNanos = 0;
    mode_t mode = 0;

    static Stamp of(const struct stat& st);
    bool operator==(const Stamp&) const = default;
};

// A new file taken over from a spare, open: the spare's bytes past those
// written are still in it until they are cut off (at the file's close, or
// when its handle or another open needs the file as it is). Cutting a file
// to nothing before writing it anew would make ext4 write it out at its
// close; a page's bitmap is as long as the one it takes over, and nothing
// is cut at all.
struct OpenTail {
    int fd = -1;
    std::int64_t written = 0;  // bytes written from the start, in order
    off_t spareSize = 0;
    bool cut = false;
    bool failed = false;     // the cut failed: the file holds what was not written
    bool refuseCut = false;  // test switch: the cut fails
    // Cuts the spare's bytes off now; false when that failed.
    bool settle();
};

class HostFolder {
public:
    // `host` is the folder's host path, `relative` its path beneath the
    // drive's folder `rootFd` ("" for the drive's folder itself).
    HostFolder(std::string host, int rootFd, std::string relative, const FolderOptions& options);
    ~HostFolder();  // removes the spare
    HostFolder(const HostFolder&) = delete;
    HostFolder& operator=(const HostFolder&) = delete;

    const std::string& host() const { return host_; }
    std::string pathOf(const std::string& name) const { return host_ + '/' + name; }

    // The folder's descriptor (O_PATH); -1 with `error` set to an errno value.
    int fd(int& error);

    // The status of the entry `name` (a link not followed); false when there
    // is none. The spare is no entry.
    bool stat(const std::string& name, struct stat& st);
    // The on-disk spelling of the entry named `name` without regard to
    // letter case, if one has it.
    std::optional<std::string> spelling(std::u16string_view name);
    // The names of its entries, on-disk spelling.
    std::vector<std::string> list();

    // A new, empty file `name` opened with `access` (O_WRONLY or O_RDWR):
    // made now, or the spare taken over (checked, emptied). -1 with `error`
    // set when the name exists already (EEXIST) or the host refuses. `made`
    // is the new file's status.
    int create(const std::string& name, int access, struct stat& made, int& error);
    // A new, empty file put in the place of the entry `name`, which exists
    // and is `replaced`: made beside under `name`.~new, then renamed over it.
    // The entry replaced is never opened.
    int createOver(const std::string& name, int access, const struct stat& replaced, struct stat& made, int& error);
    // Moves the entry `name` to `toName` in `to`. `replaced` is the status of
    // the entry there, when there is one: the two are swapped and the one
    // replaced is removed, or kept as this folder's spare when it is a file
    // the machine could have made itself (of `moved`'s owner and mode).
    // Returns 0 or an errno value.
    int move(const std::string& name, HostFolder& to, const std::string& toName, const struct stat& moved,
             const struct stat* replaced);
    // Removes the entry `name` (a folder with `AT_REMOVEDIR`): 0 or errno.
    int remove(const std::string& name, int flags = 0);
    int makeFolder(const std::string& name);
    // The spare removed, as at the end of a run.
    void dropSpare();
    bool isSpare(const std::string& name) const { return spare_ && spare_->name == name; }

    // What is remembered of the file `name` whose status is `st`; null when
    // nothing is, or the status shows another or a changed file.
    StoredMeta* remembered(const std::string& name, const struct stat& st);
    void remember(const std::string& name, const Stamp& stamp, const StoredMeta& meta);
    // The file remembered at `before` now has the status `after` (its times
    // set) and also `meta`.
    void changed(const std::string& name, const Stamp& before, const Stamp& after, const StoredMeta& meta);
    void forget(const std::string& name);

    // The new file `name`, open, still holds `tail`'s spare bytes: the
    // folder shows it as long as what was written, and cuts them off before
    // it moves or anything else opens it.
    void keepTail(const std::string& name, std::shared_ptr<OpenTail> tail);
    // What `st`, the status of `name`, shows of it: its written length while
    // it holds a spare's bytes.
    void showWritten(const std::string& name, struct stat& st) const;
    // The spare's bytes in `name` cut off now (before another open of it).
    void settle(const std::string& name);

private:
    struct Spare {
        std::string name;
        dev_t device = 0;
        ino_t inode = 0;
        uid_t owner = 0;
        gid_t group = 0;
        off_t size = 0;
        // A removed file's inode number is soon another file's: the change
        // time tells the two apart.
        std::int64_t changedNanos = 0;
        bool is(const struct stat& st) const;
    };
    struct Remembered {
        Stamp stamp;
        StoredMeta meta;
    };
    int takeSpare(const std::string& name, int access, struct stat& made);
    void keepSpare(const std::string& name, const struct stat& replaced);
    void readIndex(std::int64_t mtime);
    std::int64_t mtime();
    // The machine changed the entries: the index follows, and once the
    // change is made, takes the folder's new modification time as its own.
    void added(const std::string& name);
    void removed(const std::string& name);
    void restamp();

    std::string host_;
    int rootFd_;
    std::string relative_;
    const FolderOptions& options_;
    int fd_ = -1;
    unsigned long stretch_ = 0;
    bool indexed_ = false;
    std::int64_t indexMtime_ = 0;
    std::unordered_map<std::u16string, std::string> names_;  // folded name -> on-disk name
    std::unordered_map<std::string, Remembered> remembered_;
    std::optional<Spare> spare_;
    std::unordered_map<std::string, std::weak_ptr<OpenTail>> tails_;
};

// Opens `relative` beneath the folder `root` as a folder (O_PATH), no
// symbolic link and no ".." followed; -1 with `error` set when it cannot.
int openBeneath(int root, const std::string& relative, int& error, bool withoutOpenat2 = false);

}  // namespace win32::files
