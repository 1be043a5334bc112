#include "core/directory_iterator.h"

#include "platform/kernel/errors.h"

namespace {

// A folder without entries: a FUSE file system may list no "." and "..", so its search finds
// nothing at all.
bool MeansEmpty(win::DWORD nError) {
    return nError == win::ERROR_FILE_NOT_FOUND || nError == win::ERROR_NO_MORE_FILES;
}

}  // namespace

DirectoryIterator::DirectoryIterator(const std::string& pattern)
    : m_hSearch(win::FindFirstFile(pattern.c_str(), &m_data)),
      m_bFirstUnread(m_hSearch != win::INVALID_HANDLE_VALUE) {
    if (m_hSearch == win::INVALID_HANDLE_VALUE) {
        const win::DWORD nError = win::GetLastError();
        m_nError = MeansEmpty(nError) ? win::ERROR_SUCCESS : nError;
    }
}

DirectoryIterator::~DirectoryIterator() {
    if (m_hSearch != win::INVALID_HANDLE_VALUE) {
        win::FindClose(m_hSearch);
    }
}

const win::WIN32_FIND_DATA* DirectoryIterator::Next() {
    if (m_hSearch == win::INVALID_HANDLE_VALUE || HasError()) {
        return nullptr;
    }
    if (m_bFirstUnread) {
        m_bFirstUnread = false;
        return &m_data;
    }
    if (win::FindNextFile(m_hSearch, &m_data)) {
        return &m_data;
    }
    const win::DWORD nError = win::GetLastError();
    if (nError != win::ERROR_NO_MORE_FILES) {
        m_nError = nError;
    }
    return nullptr;
}
