/*
 * Sorts directory entries by attribute and name, and builds and checks the paths that follow from
 * them, without changing the disk.
 */
#include "core/tree_rules.h"

#include "platform/kernel/paths.h"

EntryRule RuleFor(const win::WIN32_FIND_DATA& data) {
    const bool isFolder = (data.dwFileAttributes & win::FILE_ATTRIBUTE_DIRECTORY) != 0;
    // Catches "." and ".." too, so the walk never descends into them; files with a leading dot
    // pass.
    if (isFolder && data.cFileName[0] == '.') {
        return EntryRule::LeftBehind;
    }
    if (!win::IsSingleName(data.cFileName)) {
        return EntryRule::Refused;
    }
    return isFolder ? EntryRule::Folder : EntryRule::File;
}

std::string TargetPath(const std::string& destination, const char* name) {
    return destination + "\\" + name;
}

bool FitsInAPath(std::string_view path) {
    return path.size() < win::MAX_PATH;
}

bool IsDestination(const char* path, const win::FILE_ID* destination) {
    win::FILE_ID id;
    // A failed lookup gives false.
    return destination != nullptr && win::GetFileId(path, &id) && id == *destination;
}
