#include "engine/path_queries.h"

#include <optional>
#include <string>
#include <string_view>

#include "core/directory_iterator.h"
#include "platform/kernel/files.h"
#include "platform/kernel/find.h"

namespace {

// The name after the last backslash, when it holds a character that a search takes as a
// wildcard: a Linux name may, and must still find only itself.
std::string WildcardName(std::string_view path) {
    const std::size_t slash = path.find_last_of('\\');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    return name.find_first_of("*?") != std::string_view::npos ? std::string(name) : std::string();
}

// The entry that a search for the path finds, if any. A name with a wildcard character is
// looked for among all the folder's entries, so that it finds only itself.
std::optional<win::WIN32_FIND_DATA> FindEntry(const char* path) {
    const std::string name = WildcardName(path);
    if (name.empty()) {
        DirectoryIterator search(path);
        const win::WIN32_FIND_DATA* entry = search.Next();
        return entry != nullptr ? std::optional(*entry) : std::nullopt;
    }
    const std::string_view text(path);
    DirectoryIterator search(std::string(text.substr(0, text.size() - name.size())) + "*");
    while (const win::WIN32_FIND_DATA* entry = search.Next()) {
        if (name == entry->cFileName) {
            return *entry;
        }
    }
    return std::nullopt;
}

}  // namespace

win::BOOL PathExists(const char* name) {
    // Only an entry that is there: a missing folder above it or a denied look is no file to
    // ask about or to copy from.
    return win::GetFileAttributes(name) != win::INVALID_FILE_ATTRIBUTES ? win::TRUE : win::FALSE;
}

std::int64_t QueryFileSize(const char* path) {
    const std::optional<win::WIN32_FIND_DATA> entry = FindEntry(path);
    return entry ? win::FileSizeOf(*entry) : 0;
}

win::FILETIME QueryFileWriteTime(const char* path) {
    const std::optional<win::WIN32_FIND_DATA> entry = FindEntry(path);
    return entry ? entry->ftLastWriteTime : win::FILETIME{};
}
