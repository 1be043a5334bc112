#pragma once
// The destination dialog's rules: what a bare drive root is, how setting 5 reads as the room the
// installation needs, and whether the destination's free space is enough to start.
#include <cstdint>
#include <optional>
#include <string>

#include "platform/kernel/types.h"

// SETUP.INI line 5 read as atol reads it on a 32-bit platform, taken as unsigned 32 bits.
win::DWORD ReadRequiredSize(const std::string& size);
// A bare drive root such as "D:\".
bool IsDriveRoot(const std::string& folder);
// Whether the installation may start: the free bytes measured on the destination's file system
// (none when the query failed) against setting 5 read by ReadRequiredSize.
bool IsEnoughFreeSpace(std::optional<std::uint64_t> freeBytes, const std::string& size);
