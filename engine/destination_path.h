#pragma once
// Creates every folder of a destination path, from the first one below its root down.
#include <memory>
#include <string>

#include "platform/kernel/target_folder.h"

// 0 when the path is a network path (two leading backslashes) or too long for a path, and
// nothing was created; else 1. Failures of the single creations are ignored.
int CreateDestinationPath(std::string path);

// The destination, its folders created where missing, each relative to the one above it, and
// held open: a link on the way is followed only when its owner is this user or root. Null when
// CreateDestinationPath would refuse the path or the folder cannot be reached; another user's
// link that stopped it is named on standard error.
std::unique_ptr<win::TargetFolder> OpenDestinationPath(const std::string& path);
