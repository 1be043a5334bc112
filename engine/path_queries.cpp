#include "engine/path_queries.h"

#include <string>
#include <string_view>

#include "platform/kernel/errors.h"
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

// One search for one entry, closed when the query has taken its field.
class SingleEntry {
  public:
    explicit SingleEntry(const char* path) {
        const std::string name = WildcardName(path);
        if (name.empty()) {
            m_hSearch = win::FindFirstFile(path, &m_data);
            return;
        }
        // Every entry of the folder, until the one of exactly that name.
        const std::string_view text(path);
        const std::string allPattern = std::string(text.substr(0, text.size() - name.size())) + "*";
        m_hSearch = win::FindFirstFile(allPattern.c_str(), &m_data);
        while (m_hSearch != win::INVALID_HANDLE_VALUE && name != m_data.cFileName) {
            if (!win::FindNextFile(m_hSearch, &m_data)) {
                win::FindClose(m_hSearch);
                m_hSearch = win::INVALID_HANDLE_VALUE;
            }
        }
    }
    ~SingleEntry() {
        if (m_hSearch != win::INVALID_HANDLE_VALUE) {
            win::FindClose(m_hSearch);
        }
    }
    SingleEntry(const SingleEntry&) = delete;
    SingleEntry& operator=(const SingleEntry&) = delete;

    const win::WIN32_FIND_DATA* Found() const {
        return m_hSearch != win::INVALID_HANDLE_VALUE ? &m_data : nullptr;
    }

  private:
    win::WIN32_FIND_DATA m_data;
    win::HANDLE m_hSearch = win::INVALID_HANDLE_VALUE;
};

}  // namespace

win::BOOL PathExists(const char* name) {
    // Only an entry that is there: a missing folder above it or a denied look is no file to
    // ask about or to copy from.
    return win::GetFileAttributes(name) != win::INVALID_FILE_ATTRIBUTES ? win::TRUE : win::FALSE;
}

std::int64_t QueryFileSize(const char* path) {
    const SingleEntry entry(path);
    if (entry.Found() == nullptr) {
        return 0;
    }
    return win::FileSizeOf(*entry.Found());
}

win::FILETIME QueryFileWriteTime(const char* path) {
    const SingleEntry entry(path);
    return entry.Found() != nullptr ? entry.Found()->ftLastWriteTime : win::FILETIME{};
}
