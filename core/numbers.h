#pragma once
// Numbers in configuration lines, read as the run-time library of the platform reads them.
#include <cstdint>
#include <string_view>

// The decimal-digit test: '0' to '9' only, whatever the locale.
bool IsDigit(char c);

// A text read as a number the way atol reads it: leading white space, an optional sign, then
// decimal digits up to the first other character; 0 without digits. The platform's long has 32
// bits: the value saturates at its bounds instead of overflowing.
std::int32_t ReadLong(std::string_view text);
