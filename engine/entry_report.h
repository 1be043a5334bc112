#pragma once
// What became of one entry of the source tree, told by the copy in copy order on the worker: the
// installation log and the bar read these.
#include <cstdint>
#include <string>

#include "platform/kernel/types.h"

enum class EntryOutcome {
    Copied,       // written where nothing was
    Replaced,     // written over an existing file, by the reader's answer or Yes To All
    Kept,         // the reader answered No: the existing file stays as it was
    Refused,      // SETUP.SUM does not vouch for it, or the written bytes differ from it
    Failed,       // the system refused it (error holds the reason); for a folder, its listing
    LinkOutside,  // a link that leads outside the delivery: not followed
    LeftBehind,   // a name the copy leaves out (a folder whose name begins with a dot)
    GivenUp,      // a confirmed cancel stopped it within the file: the target is as it was
};

struct EntryReport {
    std::string path;     // below the source folder, "/"-separated, as SETUP.SUM names it
    std::string target;   // the target's Windows path
    bool folder = false;  // the entry is a folder
    EntryOutcome outcome = EntryOutcome::Copied;
    win::DWORD error = 0;    // the platform's error code of a failed entry
    std::string detail;      // what SETUP.SUM found, where a link leads, ...
    std::int64_t bytes = 0;  // the bytes written
};
