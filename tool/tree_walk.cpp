/*
 * Lists one folder through the platform's search and completes each hit with lstat and stat, since
 * the search alone does not tell links, pipes and devices apart.
 */
#include "tool/tree_walk.h"

#include <cstring>

#include "core/directory_iterator.h"
#include "platform/kernel/find.h"
#include "platform/kernel/paths.h"

namespace {

TreeEntry Describe(const std::string& hostFolder, const win::WIN32_FIND_DATA& data) {
    TreeEntry entry;
    entry.strName = data.cFileName;
    entry.strHostPath = hostFolder + "/" + entry.strName;
    entry.bFolder = (data.dwFileAttributes & win::FILE_ATTRIBUTE_DIRECTORY) != 0;
    entry.nSize = std::uint64_t(win::FileSizeOf(data));
    entry.rule = RuleFor(data);
    // If lstat fails, the defaults stay: no link, not regular, mode 0.
    if (lstat(entry.strHostPath.c_str(), &entry.own) == 0) {
        entry.bLink = S_ISLNK(entry.own.st_mode);
        // stat follows links, so it also fails on a link that leads back to itself, which then
        // counts as dangling.
        const bool reached = stat(entry.strHostPath.c_str(), &entry.target) == 0;
        entry.bDangling = entry.bLink && !reached;
        entry.bRegular = reached && S_ISREG(entry.target.st_mode);
        entry.nTargetMode = reached ? entry.target.st_mode : entry.own.st_mode;
    }
    return entry;
}

}  // namespace

bool ListFolder(const std::string& hostFolder, std::vector<TreeEntry>& entries) {
    entries.clear();
    const std::string pattern = win::WindowsPath(hostFolder) + "\\*.*";
    DirectoryIterator search(pattern);
    while (const win::WIN32_FIND_DATA* data = search.Next()) {
        if (std::strcmp(data->cFileName, ".") != 0 && std::strcmp(data->cFileName, "..") != 0) {
            entries.push_back(Describe(hostFolder, *data));
        }
    }
    // Next returns null both at the end and on failure; on failure entries may hold a partial
    // list.
    return !search.HasError();
}
