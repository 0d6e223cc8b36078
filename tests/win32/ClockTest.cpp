// The machine's own clock, and calendar arithmetic through SYSTEMTIME and
// FILETIME.
#include <chrono>
#include <cstdlib>
#include <ctime>

#include "platform/win32/kernel/Clock.h"
#include "platform/win32/kernel32.h"
#include "tests/win32/FileSupport.h"
#include "tests/win32/MachineTest.h"

namespace win32test {
namespace {

using win32::Clock;

// Values are narrowed to WORD without any check, so impossible dates can be built for the refusal
// test. The day of the week is left at 0 and callers must not rely on it.
SYSTEMTIME at(int year, int month, int day, int hour = 0, int minute = 0, int second = 0, int ms = 0) {
    SYSTEMTIME t{};
    t.wYear = static_cast<WORD>(year);
    t.wMonth = static_cast<WORD>(month);
    t.wDay = static_cast<WORD>(day);
    t.wHour = static_cast<WORD>(hour);
    t.wMinute = static_cast<WORD>(minute);
    t.wSecond = static_cast<WORD>(second);
    t.wMilliseconds = static_cast<WORD>(ms);
    return t;
}

// The day of the week is left out because at() does not fill it in. Tests that care about it check
// it separately.
void expectSameTime(const SYSTEMTIME& got, const SYSTEMTIME& want) {
    EXPECT_EQ(got.wYear, want.wYear);
    EXPECT_EQ(got.wMonth, want.wMonth);
    EXPECT_EQ(got.wDay, want.wDay);
    EXPECT_EQ(got.wHour, want.wHour);
    EXPECT_EQ(got.wMinute, want.wMinute);
    EXPECT_EQ(got.wSecond, want.wSecond);
    EXPECT_EQ(got.wMilliseconds, want.wMilliseconds);
}

class ClockTest : public MachineTest {};

TEST_F(ClockTest, SetLocalTimeMovesOnlyTheMachinesClock) {
    const std::time_t hostBefore = std::time(nullptr);
    const SYSTEMTIME set = at(2001, 2, 3, 4, 5, 6, 7);
    ASSERT_TRUE(SetLocalTime(&set));

    SYSTEMTIME got{};
    GetLocalTime(&got);
    EXPECT_EQ(got.wYear, 2001);
    EXPECT_EQ(got.wMonth, 2);
    EXPECT_EQ(got.wDay, 3);
    EXPECT_EQ(got.wDayOfWeek, 6) << "3 February 2001 was a Saturday";
    // The clock keeps running after it is set, so only the hour and minute are compared. Starting
    // at second 6 leaves 54 seconds before the minute changes.
    EXPECT_EQ(got.wHour, 4);
    EXPECT_EQ(got.wMinute, 5);

    // The host's clock still reads the present, years away from the machine's.
    const std::time_t hostAfter = std::time(nullptr);
    EXPECT_GE(hostAfter, hostBefore);
    // An hour of slack allows for a slow run, yet a host clock moved to 2001 would fall far
    // outside it.
    EXPECT_LT(hostAfter - hostBefore, 3600);
    // Host ticks count from 1601 and time_t from 1970, so the seconds are scaled to ticks and
    // shifted by kUnixEpoch before the two are compared.
    const auto hostNowTicks = Clock::hostNow();
    EXPECT_LT(
        std::llabs(hostNowTicks - (Clock::kUnixEpoch + static_cast<std::int64_t>(hostAfter) * Clock::kTicksPerSecond)),
        3600 * Clock::kTicksPerSecond);
    EXPECT_GT(hostNowTicks - machine.clock().now(), 365 * Clock::kTicksPerDay);

    // Another machine has its own clock.
    {
        // While this scope lives, the API calls answer for the other machine. When it ends the
        // fixture's machine is current again, which the last check depends on.
        win32::MachineScope other;
        SYSTEMTIME o{};
        GetLocalTime(&o);
        EXPECT_GT(o.wYear, 2001);
    }
    GetLocalTime(&got);
    EXPECT_EQ(got.wYear, 2001);
}

TEST_F(ClockTest, AFrozenClockReadsBackExactlyAndSetMovesIt) {
    // A frozen clock does not advance between setting and reading, so every field can be compared
    // exactly, milliseconds included.
    machine.clock().freeze(ticksAt(2010, 5, 6, 7, 8, 9));
    SYSTEMTIME got{};
    GetLocalTime(&got);
    expectSameTime(got, at(2010, 5, 6, 7, 8, 9));
    // The last millisecond of a leap day puts every time field at its maximum, so a rounding error
    // would spill into March.
    const SYSTEMTIME set = at(2012, 2, 29, 23, 59, 59, 999);
    ASSERT_TRUE(SetLocalTime(&set));
    GetLocalTime(&got);
    expectSameTime(got, set);
}

TEST_F(ClockTest, InvalidTimesAreRefusedAndChangeNothing) {
    machine.clock().freeze(ticksAt(2010, 5, 6));
    // Each entry breaks a single rule. The year 2100 is divisible by 100 but not by 400, so it has
    // no 29 February, and 31 December 1600 is one day before file times begin.
    const SYSTEMTIME bad[] = {at(2001, 2, 29),          at(2100, 2, 29),
                              at(2000, 13, 1),          at(2000, 0, 1),
                              at(2000, 4, 31),          at(2000, 1, 0),
                              at(2000, 1, 1, 24),       at(2000, 1, 1, 0, 60),
                              at(2000, 1, 1, 0, 0, 60), at(2000, 1, 1, 0, 0, 0, 1000),
                              at(1600, 12, 31)};
    for (const SYSTEMTIME& t : bad) {
        SCOPED_TRACE(::testing::Message() << t.wYear << "-" << t.wMonth << "-" << t.wDay << " " << t.wHour << ":"
                                          << t.wMinute << ":" << t.wSecond << "." << t.wMilliseconds);
        EXPECT_FALSE(SetLocalTime(&t));
        FILETIME ft{};
        EXPECT_FALSE(SystemTimeToFileTime(&t, &ft));
    }
    // Freezing the clock at the start makes this an exact comparison, so even a partly applied
    // time would show.
    EXPECT_EQ(machine.clock().now(), ticksAt(2010, 5, 6));
}

TEST_F(ClockTest, FileTimesCountFrom1601) {
    FILETIME ft{};
    const SYSTEMTIME epoch = at(1601, 1, 1);
    ASSERT_TRUE(SystemTimeToFileTime(&epoch, &ft));
    EXPECT_EQ(ticksOf(ft), 0);
    const SYSTEMTIME unixEpoch = at(1970, 1, 1);
    ASSERT_TRUE(SystemTimeToFileTime(&unixEpoch, &ft));
    // From 1601 to 1970 there are 369 years with 89 leap days, or 134774 days. Times 86400 seconds
    // and 10,000,000 ticks a second, that gives this number.
    EXPECT_EQ(ticksOf(ft), 116444736000000000LL);
    const SYSTEMTIME y2k = at(2000, 1, 1, 0, 0, 1, 500);
    ASSERT_TRUE(SystemTimeToFileTime(&y2k, &ft));
    // The second term is the 1.5 seconds past midnight, in ticks of 100 nanoseconds.
    EXPECT_EQ(ticksOf(ft), 125911584000000000LL + 15000000LL);
}

TEST_F(ClockTest, DateArithmeticThroughFileTimesRoundTrips) {
    struct Case {
        SYSTEMTIME from;
        int days;
        SYSTEMTIME want;
        WORD weekday;
    };
    // The rows cross month and year ends and test the century rule: 2000 has a 29 February, 1900
    // and 2100 do not. One row steps backwards, and the last goes 5997 days forward. Weekdays
    // count from Sunday as 0, so 4 is a Thursday.
    const Case cases[] = {
        {at(2024, 2, 27, 13, 14, 15), 2, at(2024, 2, 29, 13, 14, 15), 4},
        {at(2024, 2, 27, 13, 14, 15), 3, at(2024, 3, 1, 13, 14, 15), 5},
        {at(2023, 2, 27), 2, at(2023, 3, 1), 3},
        {at(2000, 2, 28), 1, at(2000, 2, 29), 2},
        {at(1900, 2, 28), 1, at(1900, 3, 1), 4},
        {at(2100, 2, 28), 1, at(2100, 3, 1), 1},
        {at(1999, 12, 31, 23, 59, 59, 999), 1, at(2000, 1, 1, 23, 59, 59, 999), 6},
        {at(2024, 3, 1), -1, at(2024, 2, 29), 4},
        {at(2024, 1, 1), 366, at(2025, 1, 1), 3},
        {at(2023, 1, 1), 365, at(2024, 1, 1), 1},
        {at(2010, 5, 6), 3 * 1999, at(2026, 10, 6), 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.from.wYear << "-" << c.from.wMonth << "-" << c.from.wDay << " + " << c.days);
        FILETIME ft{};
        ASSERT_TRUE(SystemTimeToFileTime(&c.from, &ft));
        SYSTEMTIME back{};
        ASSERT_TRUE(FileTimeToSystemTime(&ft, &back));
        expectSameTime(back, c.from);

        // A FILETIME is split into two 32-bit halves, so the days are added to the joined 64-bit
        // count, where a carry between the halves cannot be lost.
        const FILETIME moved = fileTimeOf(ticksOf(ft) + c.days * Clock::kTicksPerDay);
        SYSTEMTIME got{};
        ASSERT_TRUE(FileTimeToSystemTime(&moved, &got));
        expectSameTime(got, c.want);
        // The input dates carry no weekday, so this value must have been worked out by the
        // conversion itself.
        EXPECT_EQ(got.wDayOfWeek, c.weekday);
    }
}

}  // namespace
}  // namespace win32test
