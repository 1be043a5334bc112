#include "platform/kernel/program_folder.h"

#include <stdlib.h>
#include <unistd.h>

#include <climits>
#include <cstring>

namespace win {
namespace {

// The folder part of a path: "/" for a file in the root.
std::optional<std::string> FolderOf(std::string path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return std::nullopt;
    }
    path.resize(slash == 0 ? 1 : slash);
    return path;
}

}  // namespace

std::optional<std::string> ProgramFolderFrom(const char* selfLink, const char* argv0) {
    char path[PATH_MAX];
    const ssize_t length = readlink(selfLink, path, sizeof path);
    if (length > 0 && static_cast<std::size_t>(length) < sizeof path) {
        return FolderOf(std::string(path, static_cast<std::size_t>(length)));
    }
    // Without /proc: a path in argv[0] names the file from the current directory of the start;
    // a bare name was found on PATH, which says nothing of where.
    if (argv0 == nullptr || std::strchr(argv0, '/') == nullptr ||
        realpath(argv0, path) == nullptr) {
        return std::nullopt;
    }
    return FolderOf(path);
}

std::optional<std::string> ProgramFolder(const char* argv0) {
    return ProgramFolderFrom("/proc/self/exe", argv0);
}

bool EnterProgramFolder(const char* argv0) {
    const std::optional<std::string> folder = ProgramFolder(argv0);
    if (!folder || chdir(folder->c_str()) != 0) {
        return false;
    }
    setenv("PWD", folder->c_str(), 1);
    return true;
}

}  // namespace win
