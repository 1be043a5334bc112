#pragma once
// The source tree as the measure listed it, kept for the copy, so that each entry is looked up
// once: the copy walks these listings in their order instead of searching each folder again.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/kernel/find.h"
#include "platform/kernel/types.h"

struct ListedFolder;

// One entry of a listing, with what the copy reads of its search record.
struct ListedEntry {
    std::string name;
    win::DWORD attributes = 0;
    win::FILETIME lastWrite;
    std::int64_t size = 0;
    std::unique_ptr<ListedFolder> folder;  // the subfolder's listing, when the measure entered it

    explicit ListedEntry(const win::WIN32_FIND_DATA& data);
    // The search record again: the name, attributes, size and last-write time.
    void Fill(win::WIN32_FIND_DATA& data) const;
};

struct ListedFolder {
    std::vector<ListedEntry> entries;
    win::DWORD error = win::ERROR_SUCCESS;  // the search's, when the folder could not be listed
};
