/*
 * Answers a directory search from a snapshot taken up front. FindFirstFile splits the pattern at
 * its last separator, maps the folder to a host path, and fills a FindSearch either by listing the
 * folder or by looking up one plain name. FindNextFile only walks that snapshot, so files made or
 * removed later do not change a running search. The handle is the FindSearch pointer itself, owned
 * by the caller from a successful FindFirstFile until FindClose.
 */
#include "platform/kernel/find.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/kernel/current_dir.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/file_descriptor.h"
#include "platform/kernel/file_record.h"
#include "platform/kernel/host_paths.h"
#include "platform/kernel/name_lookup.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/source_tree.h"
#include "platform/kernel/unicode.h"
#include "platform/kernel/wildcard.h"

namespace win {

struct FindSearch {
    std::vector<WIN32_FIND_DATA> entries;
    std::size_t next = 0;
};

namespace {

using FolderId = std::pair<dev_t, ino_t>;

bool IsDotEntry(std::string_view name) {
    return name == "." || name == "..";
}

// The searched folder and every folder above it on the path it was reached by: a folder
// found among these below it would lead back up, into a loop.
std::set<FolderId> AncestorsOf(const std::string& hostFolder) {
    std::set<FolderId> ids;
    std::string path = hostFolder;
    for (;;) {
        struct stat st;
        // stat follows links, so these ids can be compared with those that Lister::Add gets for a
        // link's target. A level that cannot be read is skipped.
        if (stat(path.c_str(), &st) == 0) {
            ids.emplace(st.st_dev, st.st_ino);
        }
        // Tested after the insertion so that "/" is in the set too. It is also the only way out,
        // so hostFolder must be absolute.
        if (path == "/") {
            return ids;
        }
        path = detail::HostParent(path);
    }
}

class Lister {
  public:
    explicit Lister(std::string hostFolder) : m_strFolder(std::move(hostFolder)) {}

    // Adds the entry name of the folder; a name that vanished meanwhile is left out.
    void Add(int folderFd, const std::string& name, std::vector<WIN32_FIND_DATA>& out) {
        struct stat st;
        // The first call describes what a link points to. The second one describes the link itself
        // when its target cannot be reached.
        if (fstatat(folderFd, name.c_str(), &st, 0) != 0 &&
            fstatat(folderFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            return;
        }
        // A link whose target is missing stays listed, as its own entry of size 0, so that
        // a copy reports it instead of passing over it.
        if (S_ISLNK(st.st_mode)) {
            st.st_size = 0;
        }
        bool asFolder = true;
        // "." is the searched folder and so is in the ancestor set; without this exemption it
        // would lose its folder bit. The set is built at the first real subfolder, so a listing of
        // plain files never pays for the walk up.
        if (S_ISDIR(st.st_mode) && !IsDotEntry(name)) {
            if (!m_bAncestorsKnown) {
                m_ancestors = AncestorsOf(m_strFolder);
                m_bAncestorsKnown = true;
            }
            // In /a/b, a link to /a has the device and inode of /a, so the count is 1 and the
            // entry is not marked as a folder.
            asFolder = m_ancestors.count({st.st_dev, st.st_ino}) == 0;
        }
        out.emplace_back();
        detail::FillFindData(st, name, asFolder, &out.back());
    }

  private:
    std::string m_strFolder;
    std::set<FolderId> m_ancestors;
    bool m_bAncestorsKnown = false;
};

// Sorts by way of indexes: an order of 2, 0, 1 puts entries[2] first. The names point into
// entries, which therefore must stay unchanged until SearchOrder has returned.
void SortEntries(std::vector<WIN32_FIND_DATA>& entries) {
    std::vector<const char*> names;
    names.reserve(entries.size());
    for (const WIN32_FIND_DATA& entry : entries) {
        names.push_back(entry.cFileName);
    }
    const std::vector<std::size_t> order = detail::SearchOrder(names);
    std::vector<WIN32_FIND_DATA> sorted;
    sorted.reserve(entries.size());
    for (const std::size_t i : order) {
        sorted.push_back(entries[i]);
    }
    entries = std::move(sorted);
}

// Every entry of the folder that matches the pattern.
bool ListMatches(const std::string& hostFolder, std::string_view pattern,
                 std::vector<WIN32_FIND_DATA>& out) {
    const FileDescriptor folder(open(hostFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.IsOpen()) {
        // Anything but a refused access counts as a missing path, also a file standing where the
        // folder should be.
        SetLastError(errno == EACCES ? ERROR_ACCESS_DENIED : ERROR_PATH_NOT_FOUND);
        return false;
    }
    std::vector<std::string> names;
    // A listing that fails part way is no shorter folder.
    if (const int err = detail::ReadFolderNames(folder.Get(), names); err != 0) {
        SetLastError(err == EIO ? ERROR_READ_FAULT : ErrorFromErrno(err));
        return false;
    }
    Lister lister(hostFolder);
    for (const std::string& name : names) {
        if (detail::MatchesPattern(pattern, name.c_str())) {
            lister.Add(folder.Get(), name, out);
        }
    }
    SortEntries(out);
    return true;
}

// The one entry that a plain name finds: exactly, else without regard to case.
bool FindOne(const std::string& hostFolder, const std::string& name,
             std::vector<WIN32_FIND_DATA>& out) {
    const int fd = open(hostFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        SetLastError(errno == EACCES ? ERROR_ACCESS_DENIED : ERROR_PATH_NOT_FOUND);
        return false;
    }
    std::string actual = name;
    struct stat st;
    // Without following links, a link whose target is missing still counts as an exact match and
    // starts no search without regard to case.
    if (fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        actual = detail::FindNameIgnoringCase(hostFolder, name).value_or(std::string());
    }
    if (!actual.empty()) {
        Lister(hostFolder).Add(fd, actual, out);
    }
    close(fd);
    // True means only that the folder could be opened. A name that was not found leaves out empty,
    // which FindFirstFile turns into ERROR_FILE_NOT_FOUND.
    return true;
}

}  // namespace

HANDLE FindFirstFile(const char* pattern, WIN32_FIND_DATA* data) {
    if (pattern == nullptr || data == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    const std::string_view text(pattern);
    if (text.size() > MAX_PATH - 1) {
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return INVALID_HANDLE_VALUE;
    }
    std::size_t split = text.find_last_of("\\/");
    // A drive without a slash splits after its colon: "c:*.txt" gives the folder "c:" and the last
    // component "*.txt".
    if (split == std::string_view::npos && text.size() >= 2 && text[1] == ':') {
        split = 1;
    }
    // The separator stays with the folder, so "C:\*.*" searches "C:\" and not "C:", the current
    // folder of that drive.
    const std::string_view folder =
        split == std::string_view::npos ? "" : text.substr(0, split + 1);
    const std::string last(split == std::string_view::npos ? text : text.substr(split + 1));
    if (last.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    const std::optional<std::string> hostFolder =
        folder.empty() ? detail::CurrentHostFolder() : HostPath(folder);
    // No error is set here; the one left by the path lookup stands.
    if (!hostFolder) {
        return INVALID_HANDLE_VALUE;
    }
    auto search = std::make_unique<FindSearch>();
    const bool listed = detail::HasWildcards(last) ? ListMatches(*hostFolder, last, search->entries)
                                                   : FindOne(*hostFolder, last, search->entries);
    if (!listed) {
        return INVALID_HANDLE_VALUE;
    }
    if (search->entries.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    *data = search->entries[0];
    // Entry 0 has just been handed out, so FindNextFile goes on with entry 1.
    search->next = 1;
    return search.release();
}

BOOL FindNextFile(HANDLE search, WIN32_FIND_DATA* data) {
    if (search == INVALID_HANDLE_VALUE || data == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // next stays put at the end, so further calls keep failing the same way and leave data
    // untouched.
    if (search->next >= search->entries.size()) {
        SetLastError(ERROR_NO_MORE_FILES);
        return FALSE;
    }
    *data = search->entries[search->next++];
    return TRUE;
}

// The handle is a plain pointer to the search: close it once, and do not use it afterwards.
BOOL FindClose(HANDLE search) {
    if (search == INVALID_HANDLE_VALUE) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    delete search;
    return TRUE;
}

}  // namespace win
