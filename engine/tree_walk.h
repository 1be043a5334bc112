#pragma once
// What the copy and the measure before it share to walk the source tree the same way.
#include <optional>
#include <string>

#include "platform/kernel/files.h"
#include "platform/kernel/find.h"

// One directory search, closed when it goes out of scope.
class DirectorySearch {
  public:
    // pattern as FindFirstFile takes it; data receives the first entry.
    DirectorySearch(const char* pattern, win::WIN32_FIND_DATA* data)
        : m_hSearch(win::FindFirstFile(pattern, data)) {}
    ~DirectorySearch() {
        if (m_hSearch != win::INVALID_HANDLE_VALUE) {
            win::FindClose(m_hSearch);
        }
    }
    DirectorySearch(const DirectorySearch&) = delete;
    DirectorySearch& operator=(const DirectorySearch&) = delete;

    bool Started() const { return m_hSearch != win::INVALID_HANDLE_VALUE; }
    bool Next(win::WIN32_FIND_DATA* data) { return win::FindNextFile(m_hSearch, data) != 0; }

  private:
    win::HANDLE m_hSearch;
};

// The destination folder's identity, looked up once for the whole walk.
class DestinationId {
  public:
    explicit DestinationId(const std::string& strDest)
        : m_bKnown(win::GetFileId(strDest.c_str(), &m_id) != 0) {}
    // Null when the destination could not be looked up: then no folder counts as it.
    const win::FILE_ID* Get() const { return m_bKnown ? &m_id : nullptr; }

  private:
    win::FILE_ID m_id;
    bool m_bKnown;
};

// The target of the source's subfolder name below strDest; none when that path would be
// MAX_PATH characters or more, and then nothing below the subfolder is copied.
std::optional<std::string> SubfolderTarget(const std::string& strDest, const char* name);
