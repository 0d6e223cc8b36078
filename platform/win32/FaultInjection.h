// Test switches: the next few calls of a function fail as they would on a
// system out of resources. Each planned failure is used up by one call.
#pragma once

namespace win32 {

struct FaultInjection {
    int failGetDC = 0;
    int failCreateCompatibleDC = 0;

    // True when the call must fail; uses up one planned failure.
    static bool take(int& planned) {
        if (planned <= 0) return false;
        --planned;
        return true;
    }
};

}  // namespace win32
