#pragma once
// UTF-8 and case helpers shared by the code-page conversions, upper-casing and name matching.
#include <cstddef>
#include <string>
#include <string_view>

namespace win::detail {

inline constexpr char32_t kInvalidUtf8 = 0xFFFFFFFF;

// Decodes the sequence at text[pos] strictly (no overlong forms, surrogates or values past
// U+10FFFF) and advances pos past it; on invalid input returns kInvalidUtf8 and skips one byte.
char32_t DecodeUtf8(std::string_view text, std::size_t& pos);
void AppendUtf8(std::string& out, char32_t codePoint);
bool IsValidUtf8(std::string_view text);

// Upper case of one code point: ASCII, Latin-1, Latin Extended-A, basic Greek and Cyrillic.
char32_t UpperCase(char32_t codePoint);

// Upper case of UTF-8 text; bytes that are not UTF-8 are kept as they are.
std::string UpperUtf8(std::string_view text);

}  // namespace win::detail
