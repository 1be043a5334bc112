#pragma once
// One directory search of the platform, in its order, closed when it goes out of scope. A folder
// that cannot be listed is an error of the search, never an empty folder.
#include <string>

#include "platform/kernel/find.h"
#include "platform/kernel/types.h"

class DirectoryIterator {
  public:
    // pattern as FindFirstFile takes it: "*.*" lists the current directory.
    explicit DirectoryIterator(const std::string& pattern);
    ~DirectoryIterator();
    DirectoryIterator(const DirectoryIterator&) = delete;
    DirectoryIterator& operator=(const DirectoryIterator&) = delete;

    // The next entry; null at the end of the folder or once the search has failed.
    const win::WIN32_FIND_DATA* Next();

    bool HasError() const { return m_nError != win::ERROR_SUCCESS; }
    // The platform's last-error code of the call that failed; ERROR_SUCCESS while none did.
    win::DWORD Error() const { return m_nError; }

  private:
    win::WIN32_FIND_DATA m_data;
    win::HANDLE m_hSearch;
    bool m_bFirstUnread;
    win::DWORD m_nError = win::ERROR_SUCCESS;
};
