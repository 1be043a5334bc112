// The current directory is the process's real one. The folder last made current is kept as it
// was written (through links, like a shell's $PWD) so that ".." leads back where it came from,
// and each drive remembers its own current folder for "D:name" paths.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

#include "platform/kernel/current_dir.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/files.h"
#include "platform/kernel/host_paths.h"
#include "platform/kernel/paths.h"

namespace win {

namespace {

struct CurrentFolders {
    std::mutex mutex;
    std::string logical;  // host path of the current directory as last made current
    std::map<char, detail::FullPath> byDrive;
    // The Windows form of the current directory, for the current directory and drive C:'s
    // root it was made from: every relative path asks for it.
    std::string fullOfFolder;
    std::string fullOfHome;
    detail::FullPath full;
};

CurrentFolders& Folders() {
    static CurrentFolders folders;
    return folders;
}

bool SameFolder(const char* path, const struct stat& dot) {
    struct stat st;
    return path != nullptr && path[0] == '/' && stat(path, &st) == 0 && st.st_dev == dot.st_dev &&
           st.st_ino == dot.st_ino;
}

}  // namespace

namespace detail {

std::optional<std::string> CurrentHostFolder() {
    CurrentFolders& folders = Folders();
    std::lock_guard lock(folders.mutex);
    // The kernel's name of the current directory, when it is the one remembered, proves it
    // without two lookups; a name reached through links is checked by the lookups.
    char real[PATH_MAX];
    const bool gotReal = getcwd(real, sizeof real) != nullptr;
    const int realError = gotReal ? 0 : errno;
    if (gotReal && !folders.logical.empty() && folders.logical == real) {
        return folders.logical;
    }
    struct stat dot;
    if (stat(".", &dot) != 0) {
        SetLastError(ErrorFromErrno(errno));
        return std::nullopt;
    }
    if (!folders.logical.empty() && SameFolder(folders.logical.c_str(), dot)) {
        return folders.logical;
    }
    // Someone else changed the directory, or this is the first call: the shell's name for it
    // keeps the links it was reached through.
    const char* pwd = std::getenv("PWD");
    if (folders.logical.empty() && SameFolder(pwd, dot)) {
        folders.logical = NormalizeHost(pwd);
        return folders.logical;
    }
    if (!gotReal) {
        SetLastError(ErrorFromErrno(realError));
        return std::nullopt;
    }
    folders.logical = real;
    return folders.logical;
}

std::optional<FullPath> DriveCurrentFolder(char drive) {
    const std::optional<std::string> current = CurrentHostFolder();
    if (!current) {
        return std::nullopt;
    }
    const std::string home = DriveRoot('C').value_or(std::string());
    CurrentFolders& folders = Folders();
    std::lock_guard lock(folders.mutex);
    if (folders.fullOfFolder != *current || folders.fullOfHome != home ||
        folders.fullOfFolder.empty()) {
        folders.full = FullPathOfHost(*current);
        folders.fullOfFolder = *current;
        folders.fullOfHome = home;
    }
    const FullPath& folder = folders.full;
    if (drive == '\0' || drive == folder.drive) {
        return folder;
    }
    const auto it = folders.byDrive.find(drive);
    return it != folders.byDrive.end() ? it->second : FullPath{drive, {}};
}

}  // namespace detail

BOOL SetCurrentDirectory(const char* path) {
    const std::optional<std::string> host = detail::HostPathOf(path);
    if (!host) {
        return FALSE;
    }
    const std::optional<std::string> previous = detail::CurrentHostFolder();
    if (chdir(host->c_str()) != 0) {
        const int err = errno;
        struct stat st;
        if (err == ENOTDIR && stat(host->c_str(), &st) == 0) {
            SetLastError(ERROR_DIRECTORY);  // the name is a file
            return FALSE;
        }
        return detail::FailWithErrno(err, *host);
    }
    CurrentFolders& folders = Folders();
    std::lock_guard lock(folders.mutex);
    folders.logical = *host;
    if (previous) {
        // The drive that is left keeps the folder that was current on it.
        const detail::FullPath left = detail::FullPathOfHost(*previous);
        folders.byDrive[left.drive] = left;
    }
    const detail::FullPath full = detail::FullPathOfHost(*host);
    folders.byDrive[full.drive] = full;
    return TRUE;
}

DWORD GetCurrentDirectory(DWORD bufferLength, char* buffer) {
    const std::optional<std::string> host = detail::CurrentHostFolder();
    if (!host) {
        return 0;
    }
    const std::string text = WindowsPath(*host);
    if (buffer == nullptr || bufferLength < text.size() + 1) {
        return static_cast<DWORD>(text.size() + 1);
    }
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return static_cast<DWORD>(text.size());
}

}  // namespace win
