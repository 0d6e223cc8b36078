// A whole file written beside its place and moved there only when complete,
// so that a failed or interrupted write leaves what was in its place as it
// was. The program's own saves (through the machine's file calls) and the
// host's saves (straight into a host folder) take the same steps, each with
// its own kind of folder doing them.
#pragma once

#include <functional>

namespace win32::files {

// The name a file has while it is written: the file's own, and this.
inline constexpr char kTemporarySuffix[] = ".~new";
inline constexpr char16_t kTemporarySuffix16[] = u".~new";

struct BesideSteps {
    // A temporary an interrupted write left goes.
    std::function<void()> clearLeftover;
    // The temporary made new (never opened by a name that was there) and
    // written whole; false when that failed.
    std::function<bool()> writeTemporary;
    // The complete temporary moved into the file's place; false when that failed.
    std::function<bool()> moveIntoPlace;
    // The temporary removed after a failure.
    std::function<void()> removeTemporary;
};

enum class BesideResult { InPlace, WriteFailed, MoveFailed };

// Takes the steps in order; after a failure the temporary is removed and
// the step that failed is told.
BesideResult writeBeside(const BesideSteps& steps);

}  // namespace win32::files
