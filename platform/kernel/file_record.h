#pragma once
// Internal: the attribute word and search record of a host file.
#include <sys/stat.h>

#include <cstddef>
#include <string_view>
#include <vector>

#include "platform/kernel/find.h"

namespace win::detail {

// FILE_ATTRIBUTE_DIRECTORY for a folder, READONLY without the owner's write bit, NORMAL when
// nothing else applies.
DWORD AttributesOf(const struct stat& st);

// The record of an entry; asFolder FALSE reports a folder as a plain entry of size 0.
void FillFindData(const struct stat& st, std::string_view name, bool asFolder,
                  WIN32_FIND_DATA* data);

// The directory search's order of names: "." and ".." first, then by upper case, then by bytes.
// The indexes of names in that order.
std::vector<std::size_t> SearchOrder(const std::vector<const char*>& names);

}  // namespace win::detail
