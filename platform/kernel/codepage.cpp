/*
 * Converts text between UTF-8, UTF-16 and Windows-1252 through functions that share no mutable
 * state and leave the UTF-8 coding itself to the detail helpers. MultiByteToWideChar and
 * WideToUtf8 belong together: the first parks an undecodable byte in a lone low surrogate, the
 * second unpacks it, so a change to one needs the same change in the other. DisplayText and
 * Utf16ToUtf8 only produce text to read and keep no way back to the source bytes.
 */
#include "platform/kernel/codepage.h"

#include <cstring>
#include <vector>

#include "platform/kernel/errors.h"
#include "platform/kernel/unicode.h"

namespace win {

namespace {

using detail::kInvalidUtf8;

// Windows-1252 bytes 0x80..0x9F; the five unassigned ones map to the C1 controls.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Byte that is not UTF-8, kept as a lone low surrogate so that the round trip is exact.
constexpr char16_t kEscapeBase = 0xDC00;

void AppendUtf16(std::vector<WCHAR>& out, char32_t cp) {
    if (cp < 0x10000) {
        out.push_back(static_cast<WCHAR>(cp));
    } else {
        // U+1F600 leaves 0xF600 here: the upper ten bits, 0x3D, give 0xD83D and the lower ten,
        // 0x200, give 0xDE00.
        cp -= 0x10000;
        out.push_back(static_cast<WCHAR>(0xD800 + (cp >> 10)));
        out.push_back(static_cast<WCHAR>(0xDC00 + (cp & 0x3FF)));
    }
}

}  // namespace

int MultiByteToWideChar(UINT codePage, DWORD flags, const char* text, int length, WCHAR* out,
                        int outLength) {
    if ((codePage != CP_ACP && codePage != CP_UTF8) || text == nullptr || length == 0 ||
        length < -1 || outLength < 0 || (out == nullptr && outLength != 0)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const std::size_t size =
        length == -1 ? std::strlen(text) + 1 : static_cast<std::size_t>(length);
    const std::string_view bytes(text, size);
    std::vector<WCHAR> wide;
    wide.reserve(size);
    for (std::size_t pos = 0; pos < bytes.size();) {
        const std::size_t start = pos;
        const char32_t cp = detail::DecodeUtf8(bytes, pos);
        if (cp != kInvalidUtf8) {
            AppendUtf16(wide, cp);
        } else if (flags & MB_ERR_INVALID_CHARS) {
            SetLastError(ERROR_NO_UNICODE_TRANSLATION);
            return 0;
        } else {
            // ASCII is valid UTF-8, so a byte that lands here is at least 0x80 and its unit falls
            // in DC80..DCFF: 0xE9 becomes 0xDCE9.
            wide.push_back(
                static_cast<WCHAR>(kEscapeBase + static_cast<unsigned char>(bytes[start])));
        }
    }
    const int needed = static_cast<int>(wide.size());
    // The size is known only after the whole conversion, so a size query also reports invalid
    // input when the flag asks for that.
    if (outLength == 0) {
        return needed;
    }
    if (outLength < needed) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::memcpy(out, wide.data(), wide.size() * sizeof(WCHAR));
    return needed;
}

std::string WideToUtf8(const WCHAR* text) {
    std::string out;
    if (text == nullptr) {
        return out;
    }
    for (const WCHAR* p = text; *p != 0; ++p) {
        const char32_t unit = *p;
        // Reading p[1] stays in bounds because *p is not the terminator. Pairs are tested first,
        // so that the low half of a real pair is not taken for an escaped byte.
        if (unit >= 0xD800 && unit <= 0xDBFF && p[1] >= 0xDC00 && p[1] <= 0xDFFF) {
            detail::AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (p[1] - 0xDC00));
            ++p;
        } else if (unit >= 0xDC80 && unit <= 0xDCFF) {
            out += static_cast<char>(unit - kEscapeBase);
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            detail::AppendUtf8(out, 0xFFFD);
        } else {
            detail::AppendUtf8(out, unit);
        }
    }
    return out;
}

std::string DisplayText(std::string_view bytes) {
    if (detail::IsValidUtf8(bytes)) {
        return std::string(bytes);
    }
    // One invalid byte switches the whole text to Windows-1252, valid sequences included. Outside
    // 0x80..0x9F that code page equals the first 256 code points, so 0xE9 becomes U+00E9, while
    // 0x80 goes through the table to U+20AC.
    std::string out;
    out.reserve(bytes.size() * 2);
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x80 && byte <= 0x9F) {
            detail::AppendUtf8(out, kCp1252High[byte - 0x80]);
        } else {
            detail::AppendUtf8(out, byte);
        }
    }
    return out;
}

std::string Utf16ToUtf8(std::string_view bytes, bool bigEndian) {
    auto unitAt = [&](std::size_t pos) -> char32_t {
        const auto first = static_cast<unsigned char>(bytes[pos]);
        const auto second = static_cast<unsigned char>(bytes[pos + 1]);
        return bigEndian ? (first << 8) | second : (second << 8) | first;
    };
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t pos = 0; pos + 1 < bytes.size(); pos += 2) {
        const char32_t unit = unitAt(pos);
        if (unit >= 0xD800 && unit <= 0xDBFF && pos + 3 < bytes.size()) {
            const char32_t next = unitAt(pos + 2);
            if (next >= 0xDC00 && next <= 0xDFFF) {
                detail::AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00));
                // Together with the loop's own step this passes all four bytes of the pair. A high
                // surrogate without a partner moves on by one unit only, so the unit after it is
                // still converted.
                pos += 2;
                continue;
            }
        }
        detail::AppendUtf8(out, unit >= 0xD800 && unit <= 0xDFFF ? 0xFFFD : unit);
    }
    return out;
}

std::string CharUpper(std::string_view text) {
    return detail::UpperUtf8(text);
}

}  // namespace win
