// What the machine keeps of a file in extended attributes (its attributes and
// creation time), remembered per host path so that a look-up of a file
// answers from the one status call its path resolution already made.
//
// An entry holds only while the file's status shows the file it was taken
// from, unchanged: same device, inode, size, last write and mode. The
// machine's own changes of those attributes (a new file, SetFileTime,
// SetFileAttributes, a rename, a deletion) update or drop the entry as they
// happen. Someone else rewriting only the machine's extended attributes of
// a file during a run is not seen; every other outside change is.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <unordered_map>

#include "platform/win32/files/StoredMeta.h"

namespace win32::files {

// The parts of a file's status that tell it is the file an entry was taken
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

class MetaCache {
public:
    // What is known of the file at `host` whose status is `st`; null when
    // nothing is, or the status shows another or a changed file.
    StoredMeta* find(const std::string& host, const struct stat& st);
    // Adds what `meta` knows to the entry of `host`, taken at `stamp`.
    void learn(const std::string& host, const Stamp& stamp, const StoredMeta& meta);
    void forget(const std::string& host);
    void forgetUnder(const std::string& folder);
    // The file at `from` is now at `to`; whatever was at `to` is gone.
    void moved(const std::string& from, const std::string& to);
    // The machine changed the file at `host`, whose status was `before`, to
    // `after`; `meta` is what it set.
    void changed(const std::string& host, const Stamp& before, const Stamp& after, const StoredMeta& meta);

private:
    static constexpr std::size_t kMaxFiles = 64;  // a page, the one before, their temporaries
    struct Entry {
        Stamp stamp;
        StoredMeta meta;
    };
    std::unordered_map<std::string, Entry> entries_;
};

}  // namespace win32::files
