#pragma once
// The existence test and the two queries that the overwrite question needs.
#include <cstdint>

#include "platform/kernel/types.h"

// Nonzero unless the platform reports the name not found: a missing folder above it, a drive
// that is not ready or a denied access all count as present.
win::BOOL PathExists(const char* name);

// The size in bytes of the entry that a search for the path finds; 0 when it finds none.
std::int64_t QueryFileSize(const char* path);
// The last-write time (universal) of that entry; zero when it finds none.
win::FILETIME QueryFileWriteTime(const char* path);
