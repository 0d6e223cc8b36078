// What the machine's owner has set up for its codec library, read by the
// library where it runs, as a system-wide setting would be.
#pragma once

namespace win32 {

class Machine;

struct CodecSettings {
    // Pictures written to files carry an Exif block dated by the machine's clock.
    bool exif = false;
};

// The settings of `machine`; reached through this one function from the host
// and from the codec module alike.
CodecSettings& codecSettings(Machine& machine);

}  // namespace win32
