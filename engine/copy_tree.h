#pragma once
// The recursive copy of the tree below the current directory into a destination folder.
#include <string>

class CopyProgress;

// How a level ended. Stopped is carried to every enclosing level: the cancel event is consumed
// by the poll that sees it, so the levels above learn of it only from here.
enum class CopyEnd { Finished, Stopped };

// Copies every file and every folder whose name does not begin with a dot, in the order of
// the directory search. On return the current directory is the one it was on entry. A progress,
// when given, is told of the bytes of every file, copied or not. A folder that cannot be entered
// or listed counts as a failed copy, never as an empty one.
CopyEnd CopyTree(std::string strDest, CopyProgress* pProgress = nullptr);
