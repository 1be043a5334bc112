#pragma once
// Internal: the current directory and the current folder of each drive.
#include <optional>
#include <string>

#include "platform/kernel/host_paths.h"

namespace win::detail {

// The host path of the current directory: the folder last made current here, as it was
// written, while it is still the process's real one; otherwise the real one.
std::optional<std::string> CurrentHostFolder();

// The current folder of a drive: the current directory for its own drive, the folder last
// made current on that drive otherwise, else the drive's root. '\0' names the current drive.
// nullopt and the last error when the current directory cannot be found.
std::optional<FullPath> DriveCurrentFolder(char drive);

}  // namespace win::detail
