/*
 * Reads the kernel's link to the running program to find its folder, and can make that folder
 * current.
 */
#include "platform/kernel/program_folder.h"

#include <stdlib.h>
#include <unistd.h>

#include <climits>

namespace win {

std::optional<std::string> ProgramFolder() {
    char path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path);
    // readlink cuts a long path silently, so a full buffer counts as failure.
    if (length <= 0 || static_cast<std::size_t>(length) >= sizeof path) {
        return std::nullopt;
    }
    std::string folder(path, static_cast<std::size_t>(length));
    const std::size_t slash = folder.rfind('/');
    if (slash == std::string::npos) {
        return std::nullopt;
    }
    // A program directly under the root keeps "/".
    folder.resize(slash == 0 ? 1 : slash);
    return folder;
}

bool EnterProgramFolder() {
    const std::optional<std::string> folder = ProgramFolder();
    if (!folder || chdir(folder->c_str()) != 0) {
        return false;
    }
    setenv("PWD", folder->c_str(), 1);
    return true;
}

}  // namespace win
