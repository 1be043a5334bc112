#pragma once
// The shortcut to the destination folder, in the folder of the Windows directory that setting
// 3 names, under the name of setting 4.
#include "platform/kernel/shelllink.h"

// Writes a shell link to target at linkPath, through the shell link object.
win::HRESULT CreateShortcut(const char* target, const char* linkPath, const char* description);

// The completion's shortcut step: unless setting 3 is exactly "NULL", composes the path and
// calls CreateShortcut with g_strDest. Failures are silent.
void CreateDestinationShortcut();
