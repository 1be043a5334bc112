#pragma once
// The entries of a folder as Setup's copy meets them: the walk of the source tree that Setup
// itself uses (core/source_walk.h), in its order (names sorted by their upper case), with what
// the search does not say (links, pipes, devices) taken from the entries themselves.
#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/source_walk.h"
#include "core/tree_rules.h"

struct TreeEntry {
    std::string strName;      // as the search gives it
    std::string strHostPath;  // the folder's host path, "/", the name
    bool bFolder = false;     // as the search reports it: a link counts as what it points to
    std::uint64_t nSize = 0;  // as the search reports it
    EntryRule rule = EntryRule::File;  // what Setup's copy does with it
    struct stat own {};                // the entry itself (a link is a link)
    bool bLink = false;
    bool bDangling = false;  // a link whose target is missing
    bool bOutside = false;   // a link that leads out of the delivery: Setup does not follow it
    bool bRegular = false;   // a regular file, or a link to one
    mode_t nTargetMode = 0;  // the kind of what a link points to (of the entry itself if none)
    struct stat target {};   // what a link points to, or the entry itself; zero when unreached
};

// The entries of an open folder of the walk, named hostFolder, without "." and "..". False when
// the folder cannot be listed, at its start or part way (an empty folder is no failure).
bool ListFolder(const win::SourceFolder& folder, const std::string& hostFolder,
                std::vector<TreeEntry>& entries);
// The same for a host folder, its links followed wherever they lead.
bool ListFolder(const std::string& hostFolder, std::vector<TreeEntry>& entries);
