/*
 * Wraps a FindFirstFile search as a sequence of Next calls. The constructor already fetches the
 * first entry, so Next hands that one out before it asks for more. Both record a failure in
 * m_nError, which ends the iteration.
 */
#include "core/directory_iterator.h"

#include "platform/kernel/errors.h"

namespace {

// A folder without entries: a FUSE file system may list no "." and "..", so its search finds
// nothing at all.
bool MeansEmpty(win::DWORD error) {
    return error == win::ERROR_FILE_NOT_FOUND || error == win::ERROR_NO_MORE_FILES;
}

}  // namespace

// The initializers run in declaration order: m_data, then the handle, then the flag that reads the
// handle.
DirectoryIterator::DirectoryIterator(const std::string& pattern)
    : m_hSearch(win::FindFirstFile(pattern.c_str(), &m_data)),
      m_bFirstUnread(m_hSearch != win::INVALID_HANDLE_VALUE) {
    if (m_hSearch == win::INVALID_HANDLE_VALUE) {
        const win::DWORD error = win::GetLastError();
        m_nError = MeansEmpty(error) ? win::ERROR_SUCCESS : error;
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
        // The caller gets a pointer to the one shared buffer, which the next call overwrites.
        return &m_data;
    }
    if (win::FindNextFile(m_hSearch, &m_data)) {
        return &m_data;
    }
    const win::DWORD error = win::GetLastError();
    if (error != win::ERROR_NO_MORE_FILES) {
        m_nError = error;
    }
    return nullptr;
}
