#pragma once
// The existence test and the two queries that the overwrite question needs.
#include <cstdint>

#include "platform/kernel/types.h"

// Nonzero when the platform finds the entry; any error (not found, a missing folder above it,
// a drive that is not mapped, a denied access) counts as missing.
win::BOOL PathExists(const char* name);

// The size in bytes of the entry that a search for the path finds; 0 when it finds none.
std::int64_t QueryFileSize(const char* path);
// The last-write time (universal) of that entry; zero when it finds none.
win::FILETIME QueryFileWriteTime(const char* path);
