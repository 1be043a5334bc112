#pragma once
// Directory search. Entries come sorted by name without regard to case, "." and ".." first.
// A symbolic link counts as what it points to; a folder that is its own ancestor (same device
// and inode) is reported as a plain entry without the folder bit, so a link loop is never entered.
#include <cstdint>
#include <memory>

#include "platform/kernel/types.h"

namespace win {

struct WIN32_FIND_DATA {
    DWORD dwFileAttributes = 0;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh = 0;
    DWORD nFileSizeLow = 0;
    char cFileName[MAX_PATH] = {};
};

// The entry's size from its two halves.
inline std::int64_t FileSizeOf(const WIN32_FIND_DATA& data) {
    return static_cast<std::int64_t>((static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) |
                                     data.nFileSizeLow);
}

struct FindSearch;  // one open search; freed by FindClose
using HANDLE = FindSearch*;
inline HANDLE const INVALID_HANDLE_VALUE = nullptr;

// A pattern is a folder and a last component with * and ? ("*.*" lists everything; a plain
// name finds that one entry). Returns INVALID_HANDLE_VALUE and sets the last error (2, 3, 18).
HANDLE FindFirstFile(const char* pattern, WIN32_FIND_DATA* data);
BOOL FindNextFile(HANDLE search, WIN32_FIND_DATA* data);
BOOL FindClose(HANDLE search);

}  // namespace win
