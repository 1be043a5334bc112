#pragma once
// What the copy does with an entry of the source tree: the one set of rules that the copy, the
// measure before it (so that the bar's total is what the copy goes through) and the publisher's
// tool all follow.
#include "platform/kernel/files.h"
#include "platform/kernel/find.h"

enum class EntryRule {
    LeftBehind,  // a folder whose name begins with a dot, with everything in it
    Refused,     // a name that a path would take apart: it would lead out of both folders
    Folder,
    File,
};

EntryRule RuleFor(const win::WIN32_FIND_DATA& data);

// True when the folder at path is the destination folder itself (a destination inside the
// source tree), which holds the copy's own output and is never entered.
bool IsDestination(const char* path, const win::FILE_ID* destination);
