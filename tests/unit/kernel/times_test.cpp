/*
 * Checks the conversions between FILETIME, calendar fields, local time and Unix time. Ticks and
 * TicksOf split and join the two 32-bit halves, so the cases can be written as plain 64-bit counts
 * of 100 ns since 1601. The time zone belongs to the whole process, so each local time test sets
 * its own before converting.
 */
#include "platform/kernel/times.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

namespace {

win::FILETIME Ticks(std::uint64_t ticks) {
    return {static_cast<win::DWORD>(ticks & 0xFFFFFFFFu), static_cast<win::DWORD>(ticks >> 32)};
}

std::uint64_t TicksOf(const win::FILETIME& time) {
    // The high half is widened before the shift, since shifting a 32-bit value by 32 is undefined.
    return (std::uint64_t{time.dwHighDateTime} << 32) | time.dwLowDateTime;
}

void UseZone(const char* zone) {
    setenv("TZ", zone, 1);
    // Makes the C library take up the changed TZ at once.
    tzset();
}

// Months count from 1, weekdays from 0 for Sunday.
struct DateCase {
    std::uint64_t ticks;
    win::WORD year, month, dayOfWeek, day, hour, minute, second, milliseconds;
};

TEST(FileTimeToSystemTime, WorkedExamplesGiveTheirWeekday) {
    // The first case worked out: 124730139090000000 ticks are 144363 days of 864000000000 ticks
    // and 50709 seconds, which is 14:05:09. Day 0 was a Monday and 144363 leaves 2 when divided by
    // 7, so it is a Wednesday.
    const DateCase cases[] = {
        {124730139090000000ull, 1996, 4, 3, 3, 14, 5, 9, 0},       // a Wednesday
        {133563172250000000ull, 2024, 3, 0, 31, 0, 7, 5, 0},       // a Sunday, 00:07:05
        {133564464000000000ull, 2024, 4, 1, 1, 12, 0, 0, 0},       // a Monday, noon
        {125963423999990000ull, 2000, 2, 2, 29, 23, 59, 59, 999},  // leap day
        {94406274000000000ull, 1900, 3, 4, 1, 12, 30, 0, 0},       // 1900 had no 29 February
        {0, 1601, 1, 1, 1, 0, 0, 0, 0},                            // the first day, a Monday
        {0x7FFFFFFFFFFFFFFFull, 30828, 9, 4, 14, 2, 48, 5, 477},   // the last one
    };
    for (const DateCase& c : cases) {
        SCOPED_TRACE(c.ticks);
        const win::FILETIME time = Ticks(c.ticks);
        win::SYSTEMTIME st;
        ASSERT_TRUE(win::FileTimeToSystemTime(&time, &st));
        EXPECT_EQ(st.wYear, c.year);
        EXPECT_EQ(st.wMonth, c.month);
        EXPECT_EQ(st.wDayOfWeek, c.dayOfWeek);
        EXPECT_EQ(st.wDay, c.day);
        EXPECT_EQ(st.wHour, c.hour);
        EXPECT_EQ(st.wMinute, c.minute);
        EXPECT_EQ(st.wSecond, c.second);
        EXPECT_EQ(st.wMilliseconds, c.milliseconds);
    }
}

TEST(FileTimeToSystemTime, FailsBeyondTheRange) {
    const win::FILETIME time = Ticks(0x8000000000000000ull);
    win::SYSTEMTIME st;
    // A mark to show that a failed call leaves the output untouched. The input is one tick past
    // the last valid case above.
    st.wYear = 7;
    EXPECT_FALSE(win::FileTimeToSystemTime(&time, &st));
    EXPECT_EQ(st.wYear, 7);
}

TEST(FileTimeToLocalFileTime, UniversalTimeStaysInUtc) {
    UseZone("UTC");
    const win::FILETIME universal = Ticks(124730139090000000ull);
    win::FILETIME local;
    ASSERT_TRUE(win::FileTimeToLocalFileTime(&universal, &local));
    EXPECT_EQ(TicksOf(local), TicksOf(universal));
}

TEST(FileTimeToLocalFileTime, FollowsTheDaylightSavingRulesOfThatMoment) {
    // Without the zone's data the offsets below could not be found, so the test is skipped and
    // does not fail.
    if (access("/usr/share/zoneinfo/Europe/Berlin", R_OK) != 0) {
        GTEST_SKIP() << "no time zone data for Europe/Berlin";
    }
    UseZone("Europe/Berlin");
    constexpr std::uint64_t kHour = 36'000'000'000ull;
    struct {
        std::uint64_t universal;
        std::uint64_t offset;
    } const cases[] = {
        {124661808000000000ull, 1 * kHour},  // 15 January 1996, winter time
        {124806960000000000ull, 2 * kHour},  // 1 July 1996, summer time
        {124727075990000000ull, 1 * kHour},  // 31 March 1996 00:59:59 UTC, a second before
        {124727076000000000ull, 2 * kHour},  // 01:00:00 UTC, summer time begins
    };
    // The last two cases lie 10,000,000 ticks, one second, apart, yet the offset grows from one
    // hour to two. It must therefore follow the moment converted and not the present date.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.universal);
        const win::FILETIME universal = Ticks(c.universal);
        win::FILETIME local;
        ASSERT_TRUE(win::FileTimeToLocalFileTime(&universal, &local));
        EXPECT_EQ(TicksOf(local) - c.universal, c.offset);
    }
    // The summer example reads 14:00 on the clock.
    const win::FILETIME universal = Ticks(124806960000000000ull);
    win::FILETIME local;
    win::SYSTEMTIME st;
    ASSERT_TRUE(win::FileTimeToLocalFileTime(&universal, &local));
    ASSERT_TRUE(win::FileTimeToSystemTime(&local, &st));
    EXPECT_EQ(st.wHour, 14);
}

TEST(FileTimeFromUnix, RoundTripsOnBothSidesOf1970) {
    // Nanoseconds count forward from the second even before 1970: -1 with 999999900 is 100 ns
    // before it, one tick below 116444736000000000. All are multiples of 100, so the way back
    // loses nothing.
    struct {
        std::time_t seconds;
        long nanoseconds;
        std::uint64_t ticks;
    } const cases[] = {
        {0, 0, 116444736000000000ull},
        {828540309, 123456700, 124730139091234567ull},
        {-2203846200, 0, 94406274000000000ull},
        {-1, 999999900, 116444735999999999ull},
        {-11644473600, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        const win::FILETIME time = win::FileTimeFromUnix(c.seconds, c.nanoseconds);
        EXPECT_EQ(TicksOf(time), c.ticks);
        std::time_t seconds = 0;
        long nanoseconds = 0;
        win::FileTimeToUnix(time, &seconds, &nanoseconds);
        EXPECT_EQ(seconds, c.seconds);
        EXPECT_EQ(nanoseconds, c.nanoseconds);
    }
    // Earlier than 1601, where ticks would be negative: the result stops at 0 and does not wrap.
    EXPECT_EQ(TicksOf(win::FileTimeFromUnix(-20'000'000'000, 0)), 0u);
}

}  // namespace
