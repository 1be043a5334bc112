/*
 * Decodes, encodes, validates and upper-cases UTF-8 without the C locale. DecodeUtf8 is the base:
 * IsValidUtf8 and UpperUtf8 walk a text by letting it advance their position, and it moves on even
 * over bad input, so their loops end. UpperUtf8 passes decoded code points through UpperCase and
 * writes them back with AppendUtf8.
 */
#include "platform/kernel/unicode.h"

namespace win::detail {

namespace {

bool IsContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

}  // namespace

char32_t DecodeUtf8(std::string_view text, std::size_t& pos) {
    // The caller guarantees pos < text.size(); the end of the text is not checked for the lead
    // byte.
    const auto lead = static_cast<unsigned char>(text[pos]);
    if (lead < 0x80) {
        ++pos;
        return lead;
    }
    std::size_t length = 0;
    char32_t value = 0;
    char32_t minimum = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, value = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, value = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, value = lead & 0x07, minimum = 0x10000;
    } else {
        ++pos;
        return kInvalidUtf8;
    }
    if (pos + length > text.size()) {
        ++pos;
        return kInvalidUtf8;
    }
    for (std::size_t i = 1; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(text[pos + i]);
        if (!IsContinuation(byte)) {
            // Skips the lead alone, so the byte that broke the sequence is decoded next: C3 41
            // gives one invalid result and then 'A'.
            ++pos;
            return kInvalidUtf8;
        }
        // E2 82 AC grows from 0x2 to 0x82 to 0x20AC.
        value = (value << 6) | (byte & 0x3F);
    }
    // The minimum for the length catches overlong forms: C0 80 yields 0, below 0x80.
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        ++pos;
        return kInvalidUtf8;
    }
    pos += length;
    return value;
}

void AppendUtf8(std::string& out, char32_t cp) {
    // The code point must be valid, as nothing here filters kInvalidUtf8; UpperUtf8 handles that
    // value before calling.
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

bool IsValidUtf8(std::string_view text) {
    for (std::size_t pos = 0; pos < text.size();) {
        if (DecodeUtf8(text, pos) == kInvalidUtf8) {
            return false;
        }
    }
    return true;
}

char32_t UpperCase(char32_t cp) {
    if (cp >= U'a' && cp <= U'z') {
        return cp - 0x20;
    }
    if (cp < 0xB5) {
        return cp;
    }
    // 0xF7 is the division sign, not a letter. 0xFF is handled apart because its capital lies
    // outside Latin-1.
    if ((cp >= 0xE0 && cp <= 0xFE && cp != 0xF7)) {
        return cp - 0x20;
    }
    if (cp == 0xFF) {
        return 0x178;
    }
    // Latin Extended-A pairs: upper case even, lower case odd, except the two odd-based runs.
    if ((cp >= 0x100 && cp <= 0x137 && cp != 0x131) || (cp >= 0x14A && cp <= 0x177)) {
        return (cp & 1) ? cp - 1 : cp;
    }
    // In these runs the capital is odd: 0x13A becomes 0x139.
    if ((cp >= 0x139 && cp <= 0x148) || (cp >= 0x179 && cp <= 0x17E)) {
        return (cp & 1) ? cp : cp - 1;
    }
    if (cp == 0x131) {
        return U'I';
    }
    if (cp >= 0x3B1 && cp <= 0x3C9 && cp != 0x3C2) {
        return cp - 0x20;
    }
    // Final sigma shares its capital with 0x3C3; subtracting 0x20 would give 0x3A2, which is no
    // letter.
    if (cp == 0x3C2) {
        return 0x3A3;
    }
    if (cp >= 0x430 && cp <= 0x44F) {
        return cp - 0x20;
    }
    if (cp >= 0x450 && cp <= 0x45F) {
        return cp - 0x50;
    }
    return cp;
}

std::string UpperUtf8(std::string_view text) {
    // Most names are ASCII: their upper case is made in place, without decoding.
    std::string ascii(text);
    bool onlyAscii = true;
    for (char& c : ascii) {
        if ((static_cast<unsigned char>(c) & 0x80) != 0) {
            onlyAscii = false;
            break;
        }
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 0x20);
        }
    }
    if (onlyAscii) {
        return ascii;
    }
    std::string out;
    // No mapping in UpperCase lengthens the UTF-8 form, so this capacity is enough.
    out.reserve(text.size());
    // Starts again from the untouched text, dropping the partly converted copy.
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t start = pos;
        const char32_t cp = DecodeUtf8(text, pos);
        if (cp == kInvalidUtf8) {
            // DecodeUtf8 has advanced by exactly one byte here, so copying one loses nothing.
            out += text[start];
        } else if (cp < 0x80) {
            out += static_cast<char>(UpperCase(cp));
        } else {
            AppendUtf8(out, UpperCase(cp));
        }
    }
    return out;
}

}  // namespace win::detail
