#include "host/PageCounter.h"

#include <sys/stat.h>

#include <string>

#include "app/Form1.h"
#include "platform/win32/Machine.h"
#include "platform/win32/files/DriveTable.h"

namespace host {

namespace {

constexpr std::int32_t kFirstPage = 10000;

// "b10003.JPG" and the like: a page name, though not as the program spells it.
bool isOtherSpellingOfAPage(const std::string& name) {
    if (name.size() < 6 || (name[0] != 'B' && name[0] != 'b')) return false;
    std::string tail = name.substr(name.size() - 4);
    const bool asSpelt = name[0] == 'B' && tail == ".jpg";
    for (char& c : tail) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    if (tail != ".jpg") return false;
    for (std::size_t i = 1; i + 4 < name.size(); ++i)
        if (name[i] < '0' || name[i] > '9') return false;
    return !asSpelt;
}

}  // namespace

PageCounter::Seen PageCounter::look(const std::filesystem::path& file) {
    Seen seen;
    struct stat st {};
    if (file.empty() || ::lstat(file.c_str(), &st) != 0) return seen;
    seen.exists = true;
    seen.device = st.st_dev;
    seen.inode = st.st_ino;
    seen.changed = static_cast<std::int64_t>(st.st_ctim.tv_sec) * 1'000'000'000 + st.st_ctim.tv_nsec;
    seen.size = st.st_size;
    return seen;
}

void PageCounter::watchNext(win32::Machine& machine) {
    if (otherSpellings_ || folder_.empty()) {
        const auto resolved = machine.drives().resolve(app::pagePath(kFirstPage + made_));
        next_ = resolved ? resolved->host : std::filesystem::path();
    } else {
        next_ = folder_ / ("B" + std::to_string(kFirstPage + made_) + ".jpg");
    }
    before_ = look(next_);
}

void PageCounter::update(win32::Machine& machine) {
    if (!started_) {
        started_ = true;
        watchNext(machine);
        folder_ = next_.parent_path();
        std::error_code ec;
        for (std::filesystem::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec))
            otherSpellings_ = otherSpellings_ || isOtherSpellingOfAPage(it->path().filename().string());
        return;
    }
    // A yield comes after every page is made and before the next is begun,
    // so the page after a changed one is still as the run found it.
    if (look(next_) == before_) return;
    ++made_;
    watchNext(machine);
}

}  // namespace host
