// Dates on the machine's clock: today, setting the date, date arithmetic
// and the time of day.
#include <chrono>
#include <ctime>

#include "platform/runtime/DateTime.h"
#include "platform/win32/kernel/Clock.h"
#include "platform/win32/kernel32.h"
#include "tests/runtime/RuntimeTest.h"

namespace runtimetest {
namespace {

using namespace std::chrono;
using runtime::Date;

// Freezes or sets the machine's clock and checks what the runtime's date functions make of it.
// ticksAt turns a calendar time into the 64-bit tick count that the clock takes, and date builds
// the expected day. The runtime calls take no machine argument, so the clock has to be set on the
// fixture's machine before they are called. Freezing makes exact comparisons possible; where the
// clock runs, the tests accept a range or one of two days.
std::int64_t ticksAt(int y, int mo, int d, int h, int mi, int s, int ms) {
    SYSTEMTIME t{};
    t.wYear = static_cast<WORD>(y);
    t.wMonth = static_cast<WORD>(mo);
    t.wDay = static_cast<WORD>(d);
    t.wHour = static_cast<WORD>(h);
    t.wMinute = static_cast<WORD>(mi);
    t.wSecond = static_cast<WORD>(s);
    t.wMilliseconds = static_cast<WORD>(ms);
    FILETIME ft{};
    SystemTimeToFileTime(&t, &ft);
    // FILETIME splits its count of 100-nanosecond units into two 32-bit halves. The high half is
    // widened before the shift, since shifting a 32-bit value by 32 is undefined.
    return static_cast<std::int64_t>((static_cast<std::uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime);
}

Date date(int y, unsigned m, unsigned d) { return sys_days{year{y} / month{m} / day{d}}; }

class DateTimeTest : public RuntimeTest {};

TEST_F(DateTimeTest, TodayIsTheMachinesDate) {
    machine.clock().freeze(ticksAt(2010, 5, 6, 7, 8, 9, 250));
    EXPECT_EQ(runtime::Today(), date(2010, 5, 6));
    // The day is cut off, not rounded: one millisecond before midnight still belongs to the 6th.
    machine.clock().freeze(ticksAt(2010, 5, 6, 23, 59, 59, 999));
    EXPECT_EQ(runtime::Today(), date(2010, 5, 6));
    machine.clock().freeze(ticksAt(2010, 5, 7, 0, 0, 0, 0));
    EXPECT_EQ(runtime::Today(), date(2010, 5, 7));
}

TEST_F(DateTimeTest, SetDateKeepsTheTimeOfDayAndTouchesOnlyTheMachine) {
    machine.clock().freeze(ticksAt(2010, 5, 6, 7, 8, 9, 250));
    runtime::SetDate(date(2012, 2, 29));
    SYSTEMTIME t{};
    GetLocalTime(&t);
    EXPECT_EQ(t.wYear, 2012);
    EXPECT_EQ(t.wMonth, 2);
    EXPECT_EQ(t.wDay, 29);
    // Hour to millisecond must come back exactly as frozen; only the date part was replaced.
    EXPECT_EQ(t.wHour, 7);
    EXPECT_EQ(t.wMinute, 8);
    EXPECT_EQ(t.wSecond, 9);
    EXPECT_EQ(t.wMilliseconds, 250);
    EXPECT_EQ(runtime::Today(), date(2012, 2, 29));
    // The host still lives in its own present.
    EXPECT_GE(std::time(nullptr), 1600000000);
}

TEST_F(DateTimeTest, SetDateOnARunningClockMovesTheDate) {
    runtime::SetDate(date(1999, 12, 31));
    const Date d = runtime::Today();
    // The clock keeps running: at most one midnight may have passed since.
    EXPECT_TRUE(d == date(1999, 12, 31) || d == date(2000, 1, 1));
}

TEST_F(DateTimeTest, DateAddDays) {
    struct Case {
        Date from;
        int days;
        Date want;
    };
    // 2000 is a leap year and 2100 is not, so the day after 28 February differs between them. The
    // long case adds 5997 days: 5844 reach 6 May 2026, and the other 153 reach 6 October.
    const Case cases[] = {
        {date(2024, 2, 27), 2, date(2024, 2, 29)}, {date(2024, 2, 27), 3, date(2024, 3, 1)},
        {date(2023, 2, 27), 3, date(2023, 3, 2)},  {date(2000, 2, 28), 1, date(2000, 2, 29)},
        {date(2100, 2, 28), 1, date(2100, 3, 1)},  {date(2024, 12, 30), 3, date(2025, 1, 2)},
        {date(2024, 3, 1), -1, date(2024, 2, 29)}, {date(2010, 5, 6), 3 * 1999, date(2026, 10, 6)},
        {date(2010, 5, 6), 0, date(2010, 5, 6)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.days);
        EXPECT_EQ(runtime::DateAddDays(c.from, c.days), c.want);
    }
}

TEST_F(DateTimeTest, TimerIsSecondsSinceMidnight) {
    struct Case {
        int h, m, s, ms;
        float want;
    };
    // 7:08:09.250 is 25200 + 480 + 9 + 0.25 = 25689.25. The fractions used are exact in a float,
    // so the results can be compared for equality.
    const Case cases[] = {
        {0, 0, 0, 0, 0.0f},
        {7, 8, 9, 250, 25689.25f},
        {12, 0, 0, 500, 43200.5f},
        {23, 59, 59, 0, 86399.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.want);
        machine.clock().freeze(ticksAt(2010, 5, 6, c.h, c.m, c.s, c.ms));
        EXPECT_EQ(runtime::Timer(), c.want);
    }
}

TEST_F(DateTimeTest, TimerStaysBelowOneDay) {
    // The last moments of the day must not round up to a whole day.
    for (int ms : {990, 995, 996, 999}) {
        SCOPED_TRACE(ms);
        machine.clock().freeze(ticksAt(2010, 5, 6, 23, 59, 59, ms));
        // Near 86400 neighbouring floats lie 1/128 of a second apart, so 86399.999 converted to
        // the nearest float would become 86400.
        const float t = runtime::Timer();
        EXPECT_GE(t, 86399.0f);
        EXPECT_LT(t, 86400.0f);
    }
    // And at whatever time of day the host is at now.
    machine.clock().set(win32::Clock::hostNow());
    // The host's time is not known in advance, so only the range from 0 up to, but not including,
    // 86400 can be checked.
    const float live = runtime::Timer();
    EXPECT_GE(live, 0.0f);
    EXPECT_LT(live, 86400.0f);
}

}  // namespace
}  // namespace runtimetest
