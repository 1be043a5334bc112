#pragma once
// File-time conversions, in the host's time zone with its daylight saving rules.
#include <ctime>

#include "platform/kernel/types.h"

namespace win {

BOOL FileTimeToLocalFileTime(const FILETIME* universal, FILETIME* local);
// Fails (FALSE) for values of 2^63 ticks or more (past September 30828), as the original
// platform does.
BOOL FileTimeToSystemTime(const FILETIME* time, SYSTEMTIME* system);

// Conversions between host time and FILETIME, for the services that read file times.
FILETIME FileTimeFromUnix(std::time_t seconds, long nanoseconds);
void FileTimeToUnix(const FILETIME& time, std::time_t* seconds, long* nanoseconds);

}  // namespace win
