#pragma once
// Windows-form paths on a POSIX host. Drive C: is $HOME, drive Z: is "/", other letters are
// unmapped. Both separators are accepted; results use "\". Names are first looked up exactly
// and, when missing, without regard to case; a name that is not UTF-8 then also as its text is
// shown (Windows-1252), so that "Donn\xE9es" finds the folder "Données".
#include <optional>
#include <string>
#include <string_view>

#include "platform/kernel/types.h"

namespace win {

// The host path of a Windows-form path, resolved against the current drive and directory.
// Existing components are matched without regard to case; the missing tail is kept as written.
// Returns nullopt and sets the last error: 206 when longer than 259 characters, 3 for an
// unmapped drive or an empty path.
std::optional<std::string> HostPath(std::string_view windowsPath);

// The Windows form of an absolute host path: the drive with the longest matching root
// (under $HOME: C:, elsewhere Z:), backslashes, a drive root with its trailing backslash.
std::string WindowsPath(std::string_view hostPath);

// The host folder that a drive letter maps to, or nullopt when the drive is unmapped.
std::optional<std::string> DriveRoot(char driveLetter);

// True when name, put after a folder and a backslash (or used alone, relative), names exactly
// one entry of that folder: not empty, no separator, not "." or "..", no drive prefix ("C:x").
// A Linux name from a directory search that fails this would be taken apart as a path.
bool IsSingleName(std::string_view name);

}  // namespace win
