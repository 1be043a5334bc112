// The size and date texts of the overwrite question.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "core/overwrite_texts.h"
#include "platform/kernel/times.h"

namespace {

// Sizes round to the nearest unit with halves going up: 1535 bytes are just under 1.5 KB and give
// 1, while 1536 give 2. The unit is chosen before rounding, so 1048575, one byte short of a
// megabyte, reads "1024 KB" and not "1 MB". Megabytes are the largest unit: 5368709120 reads "5120
// MB".
TEST(FormatFileSizeTest, Table) {
    const struct {
        std::int64_t nSize;
        const char* text;
    } cases[] = {
        {0, "0 bytes"},
        {1023, "1023 bytes"},
        {1024, "1 KB"},
        {1535, "1 KB"},
        {1536, "2 KB"},
        {998400, "975 KB"},
        {1048575, "1024 KB"},
        {1048576, "1 MB"},
        {1572864, "2 MB"},
        {1572863, "1 MB"},
        // At 2 GiB and beyond: the real size, where 32 bits would have wrapped.
        {2147483647, "2048 MB"},
        {2147483648, "2048 MB"},
        {5368709120, "5120 MB"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatFileSize(c.nSize), c.text) << c.nSize;
    }
}

// Takes the day of the week before the day of the month, with 0 for Sunday. The parameters are
// ints so that the table can use plain numbers without narrowing to the 16-bit fields there.
win::SYSTEMTIME Time(int year, int month, int dayOfWeek, int day, int hour, int minute,
                     int second) {
    win::SYSTEMTIME st;
    st.wYear = static_cast<win::WORD>(year);
    st.wMonth = static_cast<win::WORD>(month);
    st.wDayOfWeek = static_cast<win::WORD>(dayOfWeek);
    st.wDay = static_cast<win::WORD>(day);
    st.wHour = static_cast<win::WORD>(hour);
    st.wMinute = static_cast<win::WORD>(minute);
    st.wSecond = static_cast<win::WORD>(second);
    // Almost a full second, to show that the seconds are not rounded up: 23:59:59 must still read
    // 11:59:59 PM.
    st.wMilliseconds = 999;
    return st;
}

// Hours go from 24 to 12: 0 reads 12 AM, 12 reads 12 PM and 13 reads 1 PM. Minutes and seconds are
// padded to two digits but the hour is not, so 14:05:09 becomes "2:05:09  PM". The double blanks
// are part of the text.
TEST(FormatFileDateTest, Table) {
    const struct {
        win::SYSTEMTIME st;
        const char* text;
    } cases[] = {
        {Time(1996, 4, 3, 3, 14, 5, 9), "Wednesday,  April 3, 1996,  2:05:09  PM"},
        {Time(1996, 4, 0, 7, 0, 0, 0), "Sunday,  April 7, 1996,  12:00:00  AM"},
        {Time(1996, 4, 1, 8, 0, 7, 5), "Monday,  April 8, 1996,  12:07:05  AM"},
        {Time(2001, 1, 2, 2, 12, 0, 0), "Tuesday,  January 2, 2001,  12:00:00  PM"},
        {Time(2001, 2, 4, 1, 12, 30, 0), "Thursday,  February 1, 2001,  12:30:00  PM"},
        {Time(2001, 3, 5, 2, 23, 59, 59), "Friday,  March 2, 2001,  11:59:59  PM"},
        {Time(2001, 5, 6, 12, 11, 10, 10), "Saturday,  May 12, 2001,  11:10:10  AM"},
        {Time(2001, 6, 1, 4, 1, 1, 1), "Monday,  June 4, 2001,  1:01:01  AM"},
        {Time(2001, 7, 1, 9, 13, 0, 0), "Monday,  July 9, 2001,  1:00:00  PM"},
        {Time(2001, 8, 1, 6, 9, 0, 0), "Monday,  August 6, 2001,  9:00:00  AM"},
        {Time(2001, 9, 1, 3, 9, 0, 0), "Monday,  September 3, 2001,  9:00:00  AM"},
        {Time(2001, 10, 1, 1, 9, 0, 0), "Monday,  October 1, 2001,  9:00:00  AM"},
        {Time(2001, 11, 1, 5, 9, 0, 0), "Monday,  November 5, 2001,  9:00:00  AM"},
        {Time(2001, 12, 1, 3, 9, 0, 0), "Monday,  December 3, 2001,  9:00:00  AM"},
        // Values outside the tables fall back to Monday and January.
        {Time(2001, 0, 7, 1, 9, 0, 0), "Monday,  January 1, 2001,  9:00:00  AM"},
        {Time(2001, 13, 9, 1, 9, 0, 0), "Monday,  January 1, 2001,  9:00:00  AM"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatFileDate(c.st), c.text);
    }
}

TEST(FileDateTextTest, TimeThatCannotBeConvertedGivesAnEmptyDate) {
    win::FILETIME ft;
    // All bits set is beyond the range that a file time can be converted from, so the text stays
    // empty and no made-up date is shown.
    ft.dwLowDateTime = 0xFFFFFFFF;
    ft.dwHighDateTime = 0xFFFFFFFF;
    EXPECT_EQ(FileDateText(ft), "");
}

TEST(FileDateTextTest, ConvertsThroughLocalTime) {
    // The text shows local time, so the zone is fixed first; otherwise the expected hour would
    // depend on the machine. The call to tzset makes the C library take up the new value.
    setenv("TZ", "UTC", 1);
    tzset();
    // 1996-04-03 14:05:09 UTC.
    const win::FILETIME ft = win::FileTimeFromUnix(828540309, 0);
    EXPECT_EQ(FileDateText(ft), "Wednesday,  April 3, 1996,  2:05:09  PM");
}

}  // namespace
