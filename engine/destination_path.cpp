#include "engine/destination_path.h"

#include <cstdio>

#include "core/tree_rules.h"

namespace {

// A path that names no folder that could be created: too long for a path buffer, or a
// network path.
bool IsCreatable(const std::string& s) {
    return FitsInAPath(s) && !(s.size() >= 2 && s[0] == '\\' && s[1] == '\\');
}

}  // namespace

int CreateDestinationPath(std::string path) {
    if (!IsCreatable(path)) {
        return 0;
    }
    if (!path.empty()) {
        OpenDestinationPath(path);
    }
    return 1;
}

std::unique_ptr<win::TargetFolder> OpenDestinationPath(const std::string& path) {
    if (!IsCreatable(path) || path.empty()) {
        return nullptr;
    }
    win::DWORD error = win::ERROR_SUCCESS;
    std::string refusedLink;
    std::unique_ptr<win::TargetFolder> folder =
        win::TargetFolder::OpenDestination(path, error, refusedLink);
    if (!folder && !refusedLink.empty()) {
        std::fprintf(stderr,
                     "Setup: the destination '%s' was not used: '%s' is a link of another "
                     "user, which Setup does not follow\n",
                     path.c_str(), refusedLink.c_str());
    }
    return folder;
}
