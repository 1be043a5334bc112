// Numbers read the way the platform's run-time library reads them.
#include <gtest/gtest.h>

#include <cstdint>

#include "core/numbers.h"

namespace {

// The value has 32 bits whatever the width of the platform's long.
struct NumberCase {
    const char* text;
    std::int32_t value;
};

// Out-of-range values stop at the nearest limit and do not wrap: 2147483648, one past the maximum,
// still gives INT32_MAX.
TEST(ReadLong, ReadsTheWayAtolDoes) {
    const NumberCase cases[] = {
        {"1000000", 1000000},
        {"", 0},
        {"ABC", 0},
        {" \t\n\v\f\r+60000", 60000},
        {"-42", -42},
        {"+-3", 0},
        {"- 3", 0},
        {"12A", 12},
        {"1,000,000", 1},
        {"0x10", 0},
        {"620000000 ", 620000000},
        {"2147483647", INT32_MAX},
        {"2147483648", INT32_MAX},
        {"-2147483648", INT32_MIN},
        {"-2147483649", INT32_MIN},
        {"99999999999999999999999999", INT32_MAX},
        {"-99999999999999999999999999", INT32_MIN},
    };
    for (const NumberCase& c : cases) {
        EXPECT_EQ(ReadLong(c.text), c.value) << "text: \"" << c.text << "\"";
    }
}

TEST(IsDigit, OnlyTheTenAsciiDigits) {
    // Covers all 256 byte values. The negative ones matter because passing them to std::isdigit
    // would be undefined.
    for (int c = -128; c < 128; ++c) {
        EXPECT_EQ(IsDigit(static_cast<char>(c)), c >= '0' && c <= '9') << c;
    }
}

}  // namespace
