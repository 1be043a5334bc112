#pragma once
// What the copy and the measure before it share to walk the source tree the same way.
#include <optional>
#include <string>

// The target of the source's subfolder name below strDest; none when that path would be
// MAX_PATH characters or more, and then nothing below the subfolder is copied.
std::optional<std::string> SubfolderTarget(const std::string& strDest, const char* name);
