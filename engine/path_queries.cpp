#include "engine/path_queries.h"

#include "platform/kernel/errors.h"
#include "platform/kernel/files.h"
#include "platform/kernel/find.h"

namespace {

// One search for one entry, closed when the query has taken its field.
class SingleEntry {
  public:
    explicit SingleEntry(const char* path) : m_hSearch(win::FindFirstFile(path, &m_data)) {}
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
    win::HANDLE m_hSearch;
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
    return static_cast<std::int64_t>(
        (static_cast<std::uint64_t>(entry.Found()->nFileSizeHigh) << 32) |
        entry.Found()->nFileSizeLow);
}

win::FILETIME QueryFileWriteTime(const char* path) {
    const SingleEntry entry(path);
    return entry.Found() != nullptr ? entry.Found()->ftLastWriteTime : win::FILETIME{};
}
