#pragma once
// Internal: the pieces of the path mapping that the services share.
#include <sys/stat.h>

#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/kernel/errors.h"
#include "platform/kernel/name_lookup.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/types.h"

namespace win::detail {

// A full Windows path: a drive letter (upper case) and its components, "." and ".." resolved.
struct FullPath {
    char drive = 'C';
    std::vector<std::string> parts;
    std::string Windows() const;
    std::size_t WindowsLength() const;  // Windows().size(), without making it
};

// The full form of a Windows-form path against the current drive and folders, without looking
// at the disk. nullopt and the last error (206, 3) when it is too long or names no mapped drive.
std::optional<FullPath> FullWindowsPath(std::string_view windowsPath);

// The drive and components of an absolute host path; relative ones are taken from "/".
FullPath FullPathOfHost(std::string_view hostPath);

// An absolute host path with "//", "." and ".." resolved lexically.
std::string NormalizeHost(std::string_view hostPath);

// A host path, and what its lookup learnt on the way.
struct ResolvedPath {
    std::string host;
    // The last component is missing (also without regard to case); folder is then the stamp
    // of the folder that should hold it, as it was when the name was looked for.
    bool missing = false;
    FolderStamp folder;
    // The whole path was found as written: entry is what lstat said of it.
    bool found = false;
    struct stat entry = {};
};

// root + "/" + the first count components as they are written, without looking at the disk.
std::string JoinHost(const std::string& root, const std::vector<std::string>& parts,
                     std::size_t count);

// root + "/" + the components, each looked up exactly and then without regard to case.
ResolvedPath ResolveNames(const std::string& root, const std::vector<std::string>& parts);

// HostPath with what the lookup learnt.
std::optional<ResolvedPath> ResolveWindowsPath(std::string_view windowsPath);

std::string HostParent(const std::string& hostPath);
std::string HostBaseName(const std::string& hostPath);
// The names of a host path between its slashes, empty ones left out.
std::deque<std::string> HostComponents(const std::string& hostPath);

// The error for a host path that is missing: 2 when its folder exists, 3 otherwise.
DWORD MissingNameError(const std::string& hostPath);
// Sets the last error for a failed call on hostPath from errno and returns FALSE.
BOOL FailWithErrno(int err, const std::string& hostPath);

// ResolveWindowsPath of a caller's argument; a null pointer fails with ERROR_INVALID_PARAMETER.
inline std::optional<ResolvedPath> ResolvedPathOf(const char* windowsPath) {
    if (windowsPath == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return std::nullopt;
    }
    return ResolveWindowsPath(windowsPath);
}

// HostPath of a caller's argument; a null pointer fails with ERROR_INVALID_PARAMETER.
inline std::optional<std::string> HostPathOf(const char* windowsPath) {
    if (windowsPath == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return std::nullopt;
    }
    return HostPath(windowsPath);
}

// Opens a regular file for reading, and its status: without blocking, so that a pipe in a
// file's place never holds the caller; -1 and the last error otherwise (access denied for
// anything but a regular file).
int OpenRegularFile(const std::string& hostPath, struct stat& st);
// OpenRegularFile of what a full Windows path names: the name as written is opened first, and
// only a name missing as written is looked up without regard to case. host gets the host path,
// also when the open fails.
int OpenRegularFileAt(const FullPath& full, struct stat& st, std::string& host);

// The deepest folder on the way to hostPath that exists ("/" at worst).
std::string NearestExistingFolder(const std::string& hostPath);

}  // namespace win::detail
