// Puts one folder entry in the place of another that exists, as a rename
// over it would, without the costs a file system attaches to such a rename.
#pragma once

namespace win32::files {

// Moves `from` (in folder `fromDir`) to `to` (in `toDir`), where an entry
// `to` exists and is not `from` itself; links are moved, never followed.
// The two are swapped in one step, so `to` never goes missing, and then the
// replaced entry, now under the name `from`, is removed. A rename over an
// existing file makes some file systems (ext4) write the new file out at
// once and free the old one's blocks in the caller; swapped, a page written
// and soon replaced never reaches the disk. Where swapping is not supported
// it is a plain rename. With `keepReplaced` the replaced entry stays under
// the name `from` (the caller keeps it as a spare) when it could be swapped.
// Returns 0, or the errno value of the failure (after which both entries are
// as they were, unless even swapping them back failed); `kept` tells whether
// the replaced entry is now at `from`.
int replaceEntry(int fromDir, const char* from, int toDir, const char* to, bool keepReplaced, bool& kept);

}  // namespace win32::files
