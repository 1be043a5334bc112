/*
 * Takes from a search record what the copy needs and later puts it back, leaving the record's
 * other fields as they were.
 */
#include "engine/source_listing.h"

#include <cstring>

ListedEntry::ListedEntry(const win::WIN32_FIND_DATA& data)
    : name(data.cFileName),
      attributes(data.dwFileAttributes),
      lastWrite(data.ftLastWriteTime),
      size(win::FileSizeOf(data)) {}

void ListedEntry::Fill(win::WIN32_FIND_DATA& data) const {
    data.dwFileAttributes = attributes;
    data.ftLastWriteTime = lastWrite;
    // The size is split into two 32-bit halves: 4294967301 bytes give high 1 and low 5.
    data.nFileSizeHigh = static_cast<win::DWORD>(static_cast<std::uint64_t>(size) >> 32);
    data.nFileSizeLow = static_cast<win::DWORD>(static_cast<std::uint64_t>(size) & 0xFFFFFFFFu);
    std::memcpy(data.cFileName, name.c_str(), name.size() + 1);
}
