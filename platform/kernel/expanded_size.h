#pragma once
// The size of what the LZ expansion writes for a file, known before it runs: the length in an
// SZDD file's header, or the file's own size for any other file.
#include <cstdint>
#include <optional>

namespace win {

// For an open regular file of that size, read where it starts, its offset kept; nullopt when it
// cannot be read or its SZDD header is damaged.
std::optional<std::int64_t> ExpandedSizeOf(int fd, std::int64_t size);

}  // namespace win
