// A new file taken over from a spare still holds the spare's bytes past what
// has been written to it. They are cut off before anything can tell: before
// the handle's own size, reads, seeks and times, before every look-up by
// path, and at the close. A file written over the whole of them (the usual
// case: one page replaces another of the same size) needs no cut at all.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

namespace win32::files {

struct OldTail {
    int fd = -1;                 // -1 once the handle is closed
    std::filesystem::path host;  // the new file, for its removal when the cut fails
    std::int64_t size = 0;       // the spare's bytes left in the file, from its start
    std::int64_t written = 0;    // bytes written since, from the start, in order
    // The cut failed: the file was removed, so that nothing takes what is
    // left of it for what was written.
    bool failed = false;
    bool refuseCut = false;  // test switch: the cut fails

    bool pending() const { return fd >= 0 && size > written; }
};

// Cuts the file to what was written when spare bytes lie past it.
void settle(OldTail& tail);

// The tails of the files open now, for the look-ups by path.
class OldTails {
public:
    void add(std::shared_ptr<OldTail> tail) { open_.push_back(std::move(tail)); }
    void settleAll() {
        if (open_.empty()) return;
        for (const auto& t : open_) settle(*t);
        open_.clear();
    }

private:
    std::vector<std::shared_ptr<OldTail>> open_;
};

}  // namespace win32::files
