#pragma once
// The recursive copy of the tree below the current directory into a destination folder.
#include "engine/copy_options.h"

class CopyObserver;
class CopyProgress;

// Copies every file and every folder whose name does not begin with a dot into options.strDest,
// in the order of the directory search, each folder listed as the copy enters it. On return the
// current directory is the one it was on entry. The observer is told of every file, asked before
// an existing one is replaced (with the sizes and dates of that moment) and told what became of
// every entry; a progress, when given, is told of the bytes of every file, copied or not. A
// folder that cannot be entered or listed, at its start or part way, counts as a failed copy,
// never as an empty one. Every target folder is created and opened relative to the one above it
// and never through another user's link; every source is opened relative to its folder, and a
// link that leads out of the delivery is a failed copy. A cancel flag seen within a file's copy
// stops it there, its target left as it was, and ends the copy as stopped.
CopyOutcome CopyTree(const CopyOptions& options, CopyObserver& observer,
                     CopyProgress* progress = nullptr);

// The worker's copy of the source tree (the current directory): measured first, so that the bar
// moves by bytes, then copied; the bar shows the end only when the copy was not stopped.
CopyOutcome CopyWithProgress(const CopyOptions& options, CopyObserver& observer);
