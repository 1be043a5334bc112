#pragma once
// The recursive copy of the tree below the current directory into a destination folder.
#include "engine/copy_options.h"

class CopyObserver;
class CopyProgress;
struct ListedFolder;

// Copies every file and every folder whose name does not begin with a dot into options.strDest,
// in the order of the directory search. On return the current directory is the one it was on
// entry. The observer is told of every file and asked before an existing one is replaced; a
// progress, when given, is told of the bytes of every file, copied or not. A folder that cannot
// be entered or listed counts as a failed copy, never as an empty one. A cancel flag seen within
// a file's copy stops it there, its target left as it was, and ends the copy as stopped. The
// measure's listing of the tree, when given, stands for the copy's own search of each folder.
CopyOutcome CopyTree(const CopyOptions& options, CopyObserver& observer,
                     CopyProgress* progress = nullptr, const ListedFolder* listed = nullptr);
