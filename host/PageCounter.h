// How many pages a run has written so far, for the line that a stopped run
// ends with. The run writes its pages in order, so it is enough to watch the
// one page file it will write next.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>

namespace win32 {
class Machine;
}

namespace host {

class PageCounter {
public:
    // Call before the run starts, at every yield and once at its end.
    void update(win32::Machine& machine);

    int made() const { return made_; }
    // The host folder the pages go to.
    const std::filesystem::path& folder() const { return folder_; }

private:
    // What the next page's file looked like before the run touched it.
    struct Seen {
        bool exists = false;
        dev_t device = 0;
        ino_t inode = 0;
        std::int64_t changed = 0;  // status change time, ns: any write or rename moves it
        off_t size = 0;
        bool operator==(const Seen&) const = default;
    };
    static Seen look(const std::filesystem::path& file);
    // Finds the next page's file as the machine will and notes how it is
    // now: once per page, not per yield.
    void watchNext(win32::Machine& machine);

    bool started_ = false;
    // The machine finds names in any letter case; only when the folder holds
    // a page name spelt otherwise must each page be looked up through it.
    bool otherSpellings_ = false;
    int made_ = 0;
    std::filesystem::path next_;
    Seen before_;
    std::filesystem::path folder_;
};

}  // namespace host
