#include "platform/kernel/file_record.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

#include "platform/kernel/times.h"
#include "platform/kernel/unicode.h"

namespace win::detail {

DWORD AttributesOf(const struct stat& st) {
    DWORD attributes = 0;
    if (S_ISDIR(st.st_mode)) {
        attributes |= FILE_ATTRIBUTE_DIRECTORY;
    }
    if ((st.st_mode & S_IWUSR) == 0) {
        attributes |= FILE_ATTRIBUTE_READONLY;
    }
    return attributes == 0 ? FILE_ATTRIBUTE_NORMAL : attributes;
}

void FillFindData(const struct stat& st, std::string_view name, bool asFolder,
                  WIN32_FIND_DATA* data) {
    *data = WIN32_FIND_DATA{};
    DWORD attributes = AttributesOf(st);
    std::uint64_t size = S_ISREG(st.st_mode) ? static_cast<std::uint64_t>(st.st_size) : 0;
    // A folder reported as a plain entry loses its directory bit: a writable one is left with 0
    // and becomes NORMAL, one without the owner's write bit keeps READONLY.
    if (S_ISDIR(st.st_mode) && !asFolder) {
        attributes &= ~FILE_ATTRIBUTE_DIRECTORY;
        attributes = attributes == 0 ? FILE_ATTRIBUTE_NORMAL : attributes;
        size = 0;
    }
    data->dwFileAttributes = attributes;
    data->ftLastWriteTime = FileTimeFromUnix(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
    data->ftLastAccessTime = FileTimeFromUnix(st.st_atim.tv_sec, st.st_atim.tv_nsec);
    // The host keeps no creation time in struct stat; the last change is the nearest.
    data->ftCreationTime = FileTimeFromUnix(st.st_ctim.tv_sec, st.st_ctim.tv_nsec);
    // The size is split into two 32-bit halves: 5 GiB gives high 1 and low 0x40000000.
    data->nFileSizeHigh = static_cast<DWORD>(size >> 32);
    data->nFileSizeLow = static_cast<DWORD>(size & 0xFFFFFFFFu);
    // A longer name is cut so that the terminator still fits; the view itself need not end in one.
    const std::size_t length = std::min(name.size(), MAX_PATH - 1);
    std::memcpy(data->cFileName, name.data(), length);
    data->cFileName[length] = '\0';
}

std::vector<std::size_t> SearchOrder(const std::vector<const char*>& names) {
    auto rank = [](const char* name) {
        return std::strcmp(name, ".") == 0 ? 0 : std::strcmp(name, "..") == 0 ? 1 : 2;
    };
    std::vector<std::pair<std::string, std::size_t>> keys;
    keys.reserve(names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        keys.emplace_back(UpperUtf8(names[i]), i);
    }
    std::sort(keys.begin(), keys.end(), [&](const auto& a, const auto& b) {
        const char* nameA = names[a.second];
        const char* nameB = names[b.second];
        if (rank(nameA) != rank(nameB)) {
            return rank(nameA) < rank(nameB);
        }
        if (a.first != b.first) {
            return a.first < b.first;
        }
        return std::strcmp(nameA, nameB) < 0;
    });
    std::vector<std::size_t> order;
    order.reserve(keys.size());
    for (const auto& key : keys) {
        order.push_back(key.second);
    }
    return order;
}

}  // namespace win::detail
