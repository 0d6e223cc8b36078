// The machine's local time (UTC on this machine) and FILETIME conversions.
#include <chrono>

#include "platform/win32/Machine.h"
#include "platform/win32/files/FileMeta.h"
#include "platform/win32/kernel/Clock.h"
#include "platform/win32/kernel32.h"

using namespace win32;
using namespace std::chrono;

namespace {

bool toTicks(const SYSTEMTIME& t, std::int64_t& ticks) {
    const year_month_day ymd{year{t.wYear}, month{t.wMonth}, day{t.wDay}};
    // The calendar check refuses dates such as 31 April. The year range is tested on t.wYear
    // itself, because std::chrono::year holds no value above 32767 while a WORD can. wDayOfWeek is
    // not looked at.
    if (!ymd.ok() || t.wYear < 1601 || t.wYear > 30827 || t.wHour > 23 || t.wMinute > 59 || t.wSecond > 59 ||
        t.wMilliseconds > 999)
        return false;
    const auto days = sys_days{ymd}.time_since_epoch().count();
    const std::int64_t secs = static_cast<std::int64_t>(days) * 86400 + t.wHour * 3600 + t.wMinute * 60 + t.wSecond;
    // A millisecond is 10,000 ticks. 1970-01-02 00:00:01.500 has days = 1 and secs = 86401, which
    // gives kUnixEpoch + 864,015,000,000.
    ticks = Clock::kUnixEpoch + secs * Clock::kTicksPerSecond + static_cast<std::int64_t>(t.wMilliseconds) * 10'000;
    return true;
}

void fromTicks(std::int64_t ticks, SYSTEMTIME& t) {
    const Clock::UnixTime u = Clock::toUnix(ticks);
    const std::int64_t secs = u.seconds;
    const std::int64_t rem = u.ticks;
    std::int64_t days = secs / 86400;
    std::int64_t sod = secs % 86400;
    // Before 1970 the remainder can be negative; borrowing a day keeps sod within 0 to 86399. With
    // secs = -1, days becomes -1 and sod 86399, which reads as 1969-12-31 23:59:59.
    if (sod < 0) {
        sod += 86400;
        --days;
    }
    const sys_days sd{std::chrono::days{days}};
    const year_month_day ymd{sd};
    t.wYear = static_cast<WORD>(static_cast<int>(ymd.year()));
    t.wMonth = static_cast<WORD>(static_cast<unsigned>(ymd.month()));
    t.wDay = static_cast<WORD>(static_cast<unsigned>(ymd.day()));
    t.wDayOfWeek = static_cast<WORD>(weekday{sd}.c_encoding());
    t.wHour = static_cast<WORD>(sod / 3600);
    t.wMinute = static_cast<WORD>((sod / 60) % 60);
    t.wSecond = static_cast<WORD>(sod % 60);
    // Ticks below a millisecond are cut off, so a time taken to SYSTEMTIME and back can come out
    // up to 9,999 ticks earlier.
    t.wMilliseconds = static_cast<WORD>(rem / 10'000);
}

}  // namespace

extern "C" {

void GetLocalTime(SYSTEMTIME* time) {
    Machine* m = Machine::current();
    if (m == nullptr || time == nullptr) return;
    fromTicks(m->clock().now(), *time);
}

BOOL SetLocalTime(const SYSTEMTIME* time) {
    Machine* m = Machine::current();
    std::int64_t ticks = 0;
    if (m == nullptr || time == nullptr || !toTicks(*time, ticks)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    m->clock().set(ticks);
    return TRUE;
}

BOOL SystemTimeToFileTime(const SYSTEMTIME* time, FILETIME* fileTime) {
    std::int64_t ticks = 0;
    if (time == nullptr || fileTime == nullptr || !toTicks(*time, ticks)) return FALSE;
    *fileTime = files::toFileTime(ticks);
    return TRUE;
}

BOOL FileTimeToSystemTime(const FILETIME* fileTime, SYSTEMTIME* time) {
    if (fileTime == nullptr || time == nullptr) return FALSE;
    const std::int64_t ticks = files::fromFileTime(*fileTime);
    // A negative count would be a time before 1601, which toTicks() refuses in the other direction
    // too.
    if (ticks < 0) return FALSE;
    fromTicks(ticks, *time);
    return TRUE;
}

}  // extern "C"
