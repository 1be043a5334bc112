#pragma once
// Creates every folder of a destination path, from the first one below its root down.
#include <string>

// 0 when the path is a network path (two leading backslashes) or too long for a path, and
// nothing was created; else 1. Failures of the single creations are ignored.
int CreateDestinationPath(std::string path);
