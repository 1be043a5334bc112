#pragma once
// The size of what the LZ expansion writes for a file, known before it runs: the length in an
// SZDD file's header, or the file's own size for any other file.
#include <cstdint>
#include <optional>

namespace win {

// nullopt when the file cannot be opened or read, or its SZDD header is damaged.
std::optional<std::int64_t> ExpandedFileSize(const char* fileName);

}  // namespace win
