// The destination dialog's rules as tables: a bare drive root, setting 5 read as the room the
// installation needs, and whether the measured free space lets the installation start.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "core/destination_rules.h"

namespace {

// Three characters with a colon and a backslash; the first character is not examined.
TEST(DriveRootTest, ThreeCharactersWithColonAndBackslash) {
    const struct {
        const char* folder;
        bool root;
    } cases[] = {
        {"D:\\", true},
        {"z:\\", true},
        {"1:\\", true},
        {"D:", false},
        {"D:\\Quorind", false},
        {"D:/", false},
        {"\\\\", false},
        {"", false},
        {"\\\\server\\share", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsDriveRoot(c.folder), c.root) << c.folder;
    }
}

TEST(RequiredSizeTest, ReadAsAtolOnA32BitPlatform) {
    const struct {
        const char* text;
        win::DWORD size;
    } cases[] = {
        {"60000", 60000},
        {"  1200 bytes", 1200},
        {"", 0},
        {"abc", 0},
        {"+77", 77},
        {"-1", 0xFFFFFFFFu},
        {"2147483647", 0x7FFFFFFF},
        {"99999999999", 0x7FFFFFFF},
        {"-99999999999", 0x80000000u},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ReadRequiredSize(c.text), c.size) << c.text;
    }
}

TEST(FreeSpaceTest, MeasuredBytesAgainstSettingFive) {
    const struct {
        const char* name;
        std::optional<std::uint64_t> freeBytes;  // none: the query failed
        const char* size;
        bool enough;
    } cases[] = {
        {"more than needed", 60001, "60000", true},
        {"exactly what is needed", 60000, "60000", true},
        {"one byte short", 59999, "60000", false},
        {"nothing free", 0, "60000", false},
        {"nothing needed on a full disk", 0, "0", true},
        {"a failed query counts as enough", std::nullopt, "620000000", true},
        {"a failed query with a wrapped size", std::nullopt, "-1", true},
        {"a negative size wraps to 4 GiB less one", 0xFFFFFFFEu, "-1", false},
        {"the wrapped size fits exactly", 0xFFFFFFFFu, "-1", true},
        {"free space beyond 32 bits", 0x100000000u, "-1", true},
        {"a size past the long saturates", 0x7FFFFFFEu, "99999999999", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsEnoughFreeSpace(c.freeBytes, c.size), c.enough) << c.name;
    }
}

}  // namespace
