#pragma once
// The question the copy asks before it replaces an existing file, and its answer.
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

// How the question's dialog ended.
enum class DialogResult {
    Ok,        // replace the file (with Yes To All too)
    Cancel,    // keep it
    NotShown,  // the dialog could not be shown: no consent, and the file counts as failed
};

struct OverwriteAnswer {
    DialogResult result = DialogResult::Cancel;
    win::BOOL bYesToAll = win::FALSE;
};
