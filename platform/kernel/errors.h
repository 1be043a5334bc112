#pragma once
// The last error of the calling thread, with the original platform's codes.
#include "platform/kernel/types.h"

namespace win {

DWORD GetLastError();
void SetLastError(DWORD code);

// The platform's code for a POSIX errno value (ENOENT -> 2, ENOTDIR -> 3, EACCES -> 5, ...).
DWORD ErrorFromErrno(int err);

}  // namespace win
