/*
 * Reads and sets the date and reads the time of day through the local clock calls, with dates held
 * as whole days.
 */
#include "platform/runtime/DateTime.h"

#include <cmath>

#include "platform/runtime/Error.h"
#include "platform/win32/kernel32.h"

namespace runtime {

using namespace std::chrono;

Date Today() {
    SYSTEMTIME t{};
    GetLocalTime(&t);
    return sys_days{year{t.wYear} / month{t.wMonth} / day{t.wDay}};
}

void SetDate(Date date) {
    SYSTEMTIME t{};
    // The present time is read first so that only the date changes when the whole structure is
    // written back.
    GetLocalTime(&t);
    const year_month_day ymd{date};
    t.wYear = static_cast<WORD>(static_cast<int>(ymd.year()));
    t.wMonth = static_cast<WORD>(static_cast<unsigned>(ymd.month()));
    t.wDay = static_cast<WORD>(static_cast<unsigned>(ymd.day()));
    if (!SetLocalTime(&t)) raiseError(err::kInvalidCall);
}

Date DateAddDays(Date date, int days) { return date + std::chrono::days{days}; }

float Timer() {
    SYSTEMTIME t{};
    GetLocalTime(&t);
    // At 23:59:59.999 the sum rounds to 86400, and the result becomes 86399.9921875, the float
    // just below.
    const float seconds =
        static_cast<float>(t.wHour * 3600 + t.wMinute * 60 + t.wSecond) + static_cast<float>(t.wMilliseconds) / 1000.0f;
    // The last milliseconds of the day round up to 86400 in a float; the day has not ended yet.
    return seconds < 86400.0f ? seconds : std::nextafter(86400.0f, 0.0f);
}

}  // namespace runtime
