#pragma once
// The existence test of the worker's start.
#include "platform/kernel/types.h"

// Nonzero when the platform finds the entry; any error (not found, a missing folder above it,
// a drive that is not mapped, a denied access) counts as missing.
win::BOOL PathExists(const char* name);
