/*
 * Lists one folder level through the walk's own SourceLevel and flattens each of its entries into
 * a TreeEntry. The overload that takes a host path opens the folder first and then goes through
 * the other one.
 */
#include "tool/tree_walk.h"

#include <memory>
#include <optional>

namespace {

TreeEntry Describe(const std::string& hostFolder, const win::SourceEntry& source) {
    TreeEntry entry;
    entry.strName = source.data.cFileName;
    entry.strHostPath = hostFolder + "/" + entry.strName;
    entry.bFolder = (source.data.dwFileAttributes & win::FILE_ATTRIBUTE_DIRECTORY) != 0;
    entry.nSize = std::uint64_t(win::FileSizeOf(source.data));
    entry.rule = RuleFor(source.data);
    entry.own = source.own;
    entry.bLink = source.link;
    entry.bOutside = source.outside;
    // For a link that is dangling or leads outside, target stays zeroed, bRegular is false and
    // nTargetMode is the link's own mode, so callers must test bDangling and bOutside before
    // reading target.
    const bool reached = !source.dangling && !source.outside;
    entry.bDangling = source.dangling;
    if (reached) {
        entry.target = source.target;
    }
    entry.bRegular = reached && S_ISREG(source.target.st_mode);
    entry.nTargetMode = reached ? source.target.st_mode : source.own.st_mode;
    return entry;
}

}  // namespace

bool ListFolder(const win::SourceFolder& folder, const std::string& hostFolder,
                std::vector<TreeEntry>& entries) {
    // Cleared first, so after a failure the caller holds an empty list, not the previous folder's.
    entries.clear();
    const SourceLevel level(folder);
    if (!level.Listed()) {
        return false;
    }
    for (const win::SourceEntry& entry : level.Entries()) {
        entries.push_back(Describe(hostFolder, entry));
    }
    return true;
}

bool ListFolder(const std::string& hostFolder, std::vector<TreeEntry>& entries) {
    win::DWORD error = win::ERROR_SUCCESS;
    // With "/" as the root no link can lead outside it.
    const std::optional<win::SourceFolder> folder =
        win::SourceFolder::Open(std::make_shared<const win::SourceRoot>("/"), hostFolder, error);
    if (!folder) {
        entries.clear();
        return false;
    }
    return ListFolder(*folder, hostFolder, entries);
}
