#include "core/destination_rules.h"

#include "core/numbers.h"

win::DWORD ReadRequiredSize(const std::string& strSize) {
    // A negative size wraps, as the platform's long does when compared as a DWORD.
    return static_cast<win::DWORD>(ReadLong(strSize));
}

bool IsDriveRoot(const std::string& strFolder) {
    return strFolder.size() == 3 && strFolder[1] == ':' && strFolder[2] == '\\';
}

bool IsEnoughFreeSpace(std::optional<std::uint64_t> nFreeBytes, const std::string& strSize) {
    // A failed query counts as enough room: the copy then reports what fails.
    return !nFreeBytes || ReadRequiredSize(strSize) <= *nFreeBytes;
}
