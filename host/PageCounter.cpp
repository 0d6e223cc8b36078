#include "host/PageCounter.h"

#include <sys/stat.h>

#include "app/Form1.h"
#include "platform/win32/Machine.h"
#include "platform/win32/files/DriveTable.h"

namespace host {

namespace {

constexpr std::int32_t kFirstPage = 10000;

}  // namespace

PageCounter::Seen PageCounter::look(win32::Machine& machine) const {
    Seen seen;
    const auto resolved = machine.drives().resolve(app::pagePath(kFirstPage + made_));
    if (!resolved) return seen;
    struct stat st {};
    if (::lstat(resolved->host.c_str(), &st) != 0) return seen;
    seen.exists = true;
    seen.device = st.st_dev;
    seen.inode = st.st_ino;
    seen.changed = static_cast<std::int64_t>(st.st_ctim.tv_sec) * 1'000'000'000 + st.st_ctim.tv_nsec;
    seen.size = st.st_size;
    return seen;
}

void PageCounter::update(win32::Machine& machine) {
    if (!started_) {
        started_ = true;
        next_ = look(machine);
        if (const auto resolved = machine.drives().resolve(app::pagePath(kFirstPage)))
            folder_ = resolved->host.parent_path();
        return;
    }
    // A yield comes after every page is made and before the next is begun,
    // so the page after a changed one is still as the run found it.
    if (look(machine) == next_) return;
    ++made_;
    next_ = look(machine);
}

}  // namespace host
