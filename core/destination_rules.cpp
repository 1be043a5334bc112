#include "core/destination_rules.h"

#include "core/numbers.h"

win::DWORD ReadRequiredSize(const std::string& size) {
    // A negative size wraps, as the platform's long does when compared as a DWORD.
    return static_cast<win::DWORD>(ReadLong(size));
}

bool IsDriveRoot(const std::string& folder) {
    return folder.size() == 3 && folder[1] == ':' && folder[2] == '\\';
}

bool IsEnoughFreeSpace(std::optional<std::uint64_t> freeBytes, const std::string& size) {
    // A failed query counts as enough room: the copy then reports what fails.
    return !freeBytes || ReadRequiredSize(size) <= *freeBytes;
}
