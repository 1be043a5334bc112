/*
 * Prefixes "Z:" and flips slashes as plain text; relative "a/b" gives "Z:a\b".
 */
#include "tests/support/drive_z.h"

#include <algorithm>

std::string OnDriveZ(const std::filesystem::path& hostPath) {
    std::string path = "Z:" + hostPath.string();
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}
