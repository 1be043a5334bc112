/*
 * Converts between FILETIME ticks, Unix seconds with nanoseconds, local file time and calendar
 * fields. Ticks and FromTicks join and split the two halves, so the arithmetic in between runs on
 * one 64-bit count. The local conversion goes through Unix time only to learn the zone offset and
 * then shifts the original ticks, which keeps their full precision. The calendar conversion splits
 * ticks into days and a remainder and hands the days to CivilFromDays.
 */
#include "platform/kernel/times.h"

#include <cstdint>
#include <limits>

#include "platform/kernel/errors.h"

namespace win {

namespace {

constexpr std::int64_t kTicksPerSecond = 10'000'000;
constexpr std::uint64_t kTicksPerDay = 86'400ull * kTicksPerSecond;
constexpr std::uint64_t kUnixEpochTicks = 116'444'736'000'000'000ull;  // 1970 in 1601 ticks
constexpr std::int64_t kUnixEpochSeconds = kUnixEpochTicks / kTicksPerSecond;
// Must agree with kUnixEpochTicks: 134,774 days of 86,400 seconds are 11,644,473,600 seconds.
constexpr std::int64_t kDaysFrom1601To1970 = 134'774;
// The original platform refuses times with the top bit set (beyond September 30828).
constexpr std::uint64_t kMaxSystemTicks = std::numeric_limits<std::int64_t>::max();

std::uint64_t Ticks(const FILETIME& time) {
    return (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

FILETIME FromTicks(std::uint64_t ticks) {
    return {static_cast<DWORD>(ticks & 0xFFFFFFFFu), static_cast<DWORD>(ticks >> 32)};
}

// Year, month and day of a day count from 1970-01-01 (proleptic Gregorian calendar).
void CivilFromDays(std::int64_t days, std::int64_t& year, unsigned& month, unsigned& day) {
    // Moves day 0 to 1 March of year 0, so that a leap day is the last day of its counting year.
    // 1970-01-01 becomes 719,468: era 4, day 135,080 of it, year 369, day 306, hence January 1,
    // 1970.
    days += 719'468;
    // Division truncates toward zero, so a negative count is lowered first to land in the era
    // before.
    const std::int64_t era = (days >= 0 ? days : days - 146'096) / 146'097;
    const auto dayOfEra = static_cast<unsigned>(days - era * 146'097);
    // Takes out the leap days before dividing by 365. The last term keeps the final day of an era,
    // 146,096, in year 399 instead of opening year 400.
    const unsigned yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36'524 - dayOfEra / 146'096) / 365;
    const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // Five months from March hold 153 days; month 0 is March, so 10 and 11 are January and
    // February of the next calendar year.
    const unsigned shiftedMonth = (5 * dayOfYear + 2) / 153;
    day = dayOfYear - (153 * shiftedMonth + 2) / 5 + 1;
    month = shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9;
    year = static_cast<std::int64_t>(yearOfEra) + era * 400 + (month <= 2 ? 1 : 0);
}

}  // namespace

FILETIME FileTimeFromUnix(std::time_t seconds, long nanoseconds) {
    // The second taken off leaves room for the fraction, so the sum below cannot wrap past 64
    // bits.
    const std::int64_t maxSeconds =
        static_cast<std::int64_t>((std::numeric_limits<std::uint64_t>::max() - kUnixEpochTicks) /
                                  kTicksPerSecond) -
        1;
    if (seconds < -kUnixEpochSeconds) {
        return FromTicks(0);
    }
    if (seconds > maxSeconds) {
        return FromTicks(std::numeric_limits<std::uint64_t>::max());
    }
    const auto fraction = static_cast<std::uint64_t>(nanoseconds / 100);
    if (seconds >= 0) {
        return FromTicks(kUnixEpochTicks + static_cast<std::uint64_t>(seconds) * kTicksPerSecond +
                         fraction);
    }
    // The fraction counts forward even before 1970: -1 s with 500,000,000 ns is 5,000,000 ticks
    // before the epoch.
    return FromTicks(kUnixEpochTicks - static_cast<std::uint64_t>(-seconds) * kTicksPerSecond +
                     fraction);
}

void FileTimeToUnix(const FILETIME& time, std::time_t* seconds, long* nanoseconds) {
    const std::uint64_t ticks = Ticks(time);
    std::int64_t whole = 0;
    std::int64_t rest = 0;
    if (ticks >= kUnixEpochTicks) {
        whole = static_cast<std::int64_t>((ticks - kUnixEpochTicks) / kTicksPerSecond);
        rest = static_cast<std::int64_t>((ticks - kUnixEpochTicks) % kTicksPerSecond);
    } else {
        const auto before = static_cast<std::int64_t>(kUnixEpochTicks - ticks);
        // Rounds down so that the nanoseconds are never negative: one tick before 1970 gives -1 s
        // and 999,999,900 ns.
        whole = -((before + kTicksPerSecond - 1) / kTicksPerSecond);
        rest = -before - whole * kTicksPerSecond;
    }
    *seconds = static_cast<std::time_t>(whole);
    *nanoseconds = static_cast<long>(rest * 100);
}

BOOL FileTimeToLocalFileTime(const FILETIME* universal, FILETIME* local) {
    if (universal == nullptr || local == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::time_t seconds = 0;
    long nanoseconds = 0;
    FileTimeToUnix(*universal, &seconds, &nanoseconds);
    // The offset in force at that moment, so a summer date shows summer time in winter too.
    tzset();
    struct tm parts;
    if (localtime_r(&seconds, &parts) == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const std::uint64_t ticks = Ticks(*universal);
    const std::int64_t offset = static_cast<std::int64_t>(parts.tm_gmtoff) * kTicksPerSecond;
    // Refuses a shift that would leave the 64-bit range. The addition below relies on it: a
    // negative offset cast to unsigned wraps round and so subtracts.
    if ((offset < 0 && ticks < static_cast<std::uint64_t>(-offset)) ||
        (offset > 0 &&
         ticks > std::numeric_limits<std::uint64_t>::max() - static_cast<std::uint64_t>(offset))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *local = FromTicks(ticks + static_cast<std::uint64_t>(offset));
    return TRUE;
}

BOOL FileTimeToSystemTime(const FILETIME* time, SYSTEMTIME* system) {
    // The null tests come first because Ticks reads through the pointer. The upper limit also
    // keeps the year within a WORD.
    if (time == nullptr || system == nullptr || Ticks(*time) > kMaxSystemTicks) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const std::uint64_t ticks = Ticks(*time);
    const auto days = static_cast<std::int64_t>(ticks / kTicksPerDay);
    const std::uint64_t ofDay = ticks % kTicksPerDay;
    std::int64_t year = 0;
    unsigned month = 0;
    unsigned day = 0;
    CivilFromDays(days - kDaysFrom1601To1970, year, month, day);
    system->wYear = static_cast<WORD>(year);
    system->wMonth = static_cast<WORD>(month);
    system->wDayOfWeek = static_cast<WORD>((days + 1) % 7);  // 1 January 1601 was a Monday
    system->wDay = static_cast<WORD>(day);
    const std::uint64_t seconds = ofDay / kTicksPerSecond;
    system->wHour = static_cast<WORD>(seconds / 3600);
    system->wMinute = static_cast<WORD>(seconds / 60 % 60);
    system->wSecond = static_cast<WORD>(seconds % 60);
    system->wMilliseconds = static_cast<WORD>(ofDay % kTicksPerSecond / 10'000);
    return TRUE;
}

}  // namespace win
