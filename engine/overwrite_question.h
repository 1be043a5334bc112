#pragma once
// The question the copy asks before it replaces an existing file. The interface layer provides
// AskOverwrite (with its overwrite dialog); the engine only declares what it needs.
#include <cstdint>
#include <string>

#include "platform/kernel/types.h"

struct OverwriteQuestion {
    std::string strFileName;  // without folder
    std::int64_t nSize1 = 0;  // the file already there, in bytes (2 GiB and more too)
    std::int64_t nSize2 = 0;  // the file about to be copied
    win::FILETIME ftTime1;
    win::FILETIME ftTime2;
};

struct OverwriteAnswer {
    win::INT_PTR nResult = 0;  // the dialog's DoModal result
    win::BOOL bYesToAll = 0;
};

OverwriteAnswer AskOverwrite(const OverwriteQuestion& question);
