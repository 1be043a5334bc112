// The destination dialog's rules: setting 5 read as the room the installation needs.
#include <gtest/gtest.h>

#include "core/destination_rules.h"

namespace {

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

}  // namespace
