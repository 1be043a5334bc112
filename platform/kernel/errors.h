#pragma once
// The last error of the calling thread, with the original platform's codes.
#include <string>

#include "platform/kernel/types.h"

namespace win {

DWORD GetLastError();
void SetLastError(DWORD code);

// The platform's code for a POSIX errno value (ENOENT -> 2, ENOTDIR -> 3, EACCES -> 5, ...).
DWORD ErrorFromErrno(int err);

// What a code means, in a few words for a reader (the log, standard error): "the disk is full".
std::string ErrorReason(DWORD code);

}  // namespace win
