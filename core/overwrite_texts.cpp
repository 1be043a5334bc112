/*
 * Builds the size and date texts of the overwrite question from plain numbers and fixed English
 * names. FileDateText converts a file time and passes it to FormatFileDate.
 * WidestOverwriteArguments feeds chosen values through the same formatters, so a change to a
 * format also changes what is measured.
 */
#include "core/overwrite_texts.h"

#include <array>

#include "platform/kernel/times.h"

namespace {

constexpr std::array<const char*, 7> kWeekdays = {"Sunday,  ",    "Monday,  ",   "Tuesday,  ",
                                                  "Wednesday,  ", "Thursday,  ", "Friday,  ",
                                                  "Saturday,  "};
constexpr std::array<const char*, 12> kMonths = {
    "January ", "February ", "March ",     "April ",   "May ",      "June ",
    "July ",    "August ",   "September ", "October ", "November ", "December "};

std::string TwoDigits(int n) {
    return (n < 10 ? "0" : "") + std::to_string(n);
}

}  // namespace

std::string FormatFileSize(std::int64_t size) {
    if (size < 1024) {
        return std::to_string(size) + " bytes";
    }
    if (size < 1048576) {
        // Adding half a unit before the division rounds: 1535 gives 1 KB and 1536 gives 2 KB. The
        // unit is chosen before rounding, so 1048575 reads "1024 KB".
        return std::to_string((size + 512) / 1024) + " KB";
    }
    return std::to_string((size + 524288) / 1048576) + " MB";
}

std::string FormatFileDate(const win::SYSTEMTIME& st) {
    // A weekday or month out of range falls back to Monday or January, which keeps the index
    // inside the array.
    std::string date = st.wDayOfWeek < kWeekdays.size() ? kWeekdays[st.wDayOfWeek] : kWeekdays[1];
    date += st.wMonth >= 1 && st.wMonth <= 12 ? kMonths[st.wMonth - 1] : kMonths[0];
    date += std::to_string(st.wDay) + ", ";
    date += std::to_string(st.wYear) + ",  ";
    // Midnight and noon both show as 12, and 13 becomes 1. AM or PM comes from the 24-hour value,
    // so hour 0 is AM and 12 is PM.
    const int hour12 = st.wHour == 0 ? 12 : (st.wHour <= 12 ? st.wHour : st.wHour - 12);
    date += std::to_string(hour12) + ":";
    date += TwoDigits(st.wMinute) + ":";
    date += TwoDigits(st.wSecond) + "  ";
    date += st.wHour <= 11 ? "AM" : "PM";
    return date;
}

std::string FileDateText(const win::FILETIME& ft) {
    win::FILETIME local;
    win::SYSTEMTIME st;
    if (!win::FileTimeToLocalFileTime(&ft, &local) || !win::FileTimeToSystemTime(&local, &st)) {
        return {};
    }
    return FormatFileDate(st);
}

std::vector<std::string> WidestOverwriteArguments(const std::string& fileName) {
    // Hour 12 keeps two digits on the 12-hour clock, where 13 would shrink to 1.
    const win::SYSTEMTIME widest{2026, 9, 3, 30, 12, 59, 59, 0};  // Wednesday, September 30
    std::vector<std::string> arguments(kOverwriteArguments);
    arguments[kFileNameArgument] = fileName;
    arguments[kExistingSizeArgument] = arguments[kNewSizeArgument] = FormatFileSize(1023);
    arguments[kExistingDateArgument] = arguments[kNewDateArgument] = FormatFileDate(widest);
    return arguments;
}
