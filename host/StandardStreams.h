// Standard output and error as the program writes them: a write that fails
// on standard output (a full disk, a closed pipe) is remembered and told at
// the end with status 1, as the core utilities do; standard error takes
// every message whatever it is (non-blocking, a pipe, closed).
#pragma once

namespace host::standard {

// Before anything else: descriptors 0 to 2 that are closed get /dev/null,
// so that no file the run opens takes their place; a broken pipe is a
// failed write, not the end of the process; std::cout and std::cerr write
// through descriptors 1 and 2 with these rules.
void setUp();

// At the end: flushes and closes standard output. When a write or the
// close failed, says so on standard error ("folivex: write error: No space
// left on device") and returns 1 in place of a status 0; `status` otherwise.
int finish(int status);

}  // namespace host::standard
