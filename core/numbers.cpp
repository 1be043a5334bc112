/*
 * Reads decimal numbers from text without depending on the locale or overflowing.
 */
#include "core/numbers.h"

namespace {

bool IsWhiteSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

}  // namespace

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

std::int32_t ReadLong(std::string_view text) {
    std::size_t pos = 0;
    while (pos < text.size() && IsWhiteSpace(text[pos])) {
        ++pos;
    }
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        negative = text[pos] == '-';
        ++pos;
    }
    // The magnitude is summed in 64 bits and checked against the bound of its sign.
    std::int64_t value = 0;
    // The negative bound is one larger: "-2147483648" is read exactly, while "2147483648" gives
    // 2147483647.
    const std::int64_t limit = negative ? -std::int64_t{INT32_MIN} : INT32_MAX;
    for (; pos < text.size() && IsDigit(text[pos]); ++pos) {
        value = value * 10 + (text[pos] - '0');
        // Checking after each digit stops a long run of digits before the 64-bit sum could
        // overflow.
        if (value > limit) {
            return negative ? INT32_MIN : INT32_MAX;
        }
    }
    return static_cast<std::int32_t>(negative ? -value : value);
}
