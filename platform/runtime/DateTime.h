// Dates on the machine's clock.
#pragma once

#include <chrono>

namespace runtime {

using Date = std::chrono::sys_days;

// Today's date on the machine.
Date Today();
// Sets the machine's date; the time of day stays.
void SetDate(Date date);
Date DateAddDays(Date date, int days);
// Seconds since midnight on the machine's clock.
float Timer();

}  // namespace runtime
