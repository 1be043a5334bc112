#pragma once
// Code-page conversions. The ANSI code page is UTF-8; text that is not valid UTF-8 is shown as
// Windows-1252.
#include <string>
#include <string_view>

#include "platform/kernel/types.h"

namespace win {

inline constexpr UINT CP_ACP = 0;
inline constexpr UINT CP_UTF8 = 65001;
// With this flag a byte sequence that is not UTF-8 fails with error 1113; without it, each
// such byte becomes U+DC80 + byte, which WideToUtf8 turns back into the same byte.
inline constexpr DWORD MB_ERR_INVALID_CHARS = 0x8;

// As the original: length -1 converts up to and including the terminator; a zero output size
// returns the size needed; 0 and error 122 when the output is too small.
int MultiByteToWideChar(UINT codePage, DWORD flags, const char* text, int length, WCHAR* out,
                        int outLength);
std::string WideToUtf8(const WCHAR* text);

// The UTF-8 text to show for 8-bit text from a file.
std::string DisplayText(std::string_view bytes);

// The UTF-8 text of UTF-16 bytes in the given byte order. A surrogate without its pair becomes
// U+FFFD, and an odd last byte, half of a unit, is dropped.
std::string Utf16ToUtf8(std::string_view bytes, bool bigEndian);

// Upper case of UTF-8 text (ASCII and Latin letters); invalid bytes are kept as they are.
std::string CharUpper(std::string_view text);

}  // namespace win
