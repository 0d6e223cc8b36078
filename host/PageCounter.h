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
    Seen look(win32::Machine& machine) const;

    bool started_ = false;
    int made_ = 0;
    Seen next_;
    std::filesystem::path folder_;
};

}  // namespace host
