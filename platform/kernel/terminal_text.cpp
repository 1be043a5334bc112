/*
 * Copies text to a new string piece by piece, passing printable UTF-8 through and spelling out the
 * rest as escapes. SequenceLength validates the sequence at each position, and its result tells
 * TerminalText both what to do with the bytes and how far to advance.
 */
#include "platform/kernel/terminal_text.h"

#include <cstdint>

namespace win {
namespace {

// The length of the UTF-8 sequence at text[i] (a shortest form, no surrogate, at most U+10FFFF);
// 0 when none begins there.
std::size_t SequenceLength(std::string_view text, std::size_t i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[i + k]); };
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    std::uint32_t value = 0;
    if (lead < 0x80) {
        return 1;
    } else if (lead >= 0xc2 && lead <= 0xdf) {
        // 0xc0 and 0xc1 are left out above because they could only begin overlong forms, so a
        // length of 2 needs no further check below.
        length = 2;
        value = lead & 0x1f;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3;
        value = lead & 0x0f;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4;
        value = lead & 0x07;
    } else {
        return 0;
    }
    // Must precede the loop, as byte() does not check bounds.
    if (i + length > text.size()) {
        return 0;
    }
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(k) & 0xc0) != 0x80) {
            return 0;
        }
        // Six bits per byte: e2 82 ac gives 0x2, 0x82, then 0x20ac.
        value = (value << 6) | (byte(k) & 0x3f);
    }
    // e0 80 af decodes to 0x2f, below 0x800, and is rejected as overlong.
    const bool shortest =
        (length == 3 && value >= 0x800) || (length == 4 && value >= 0x10000) || length == 2;
    const bool scalar = value <= 0x10ffff && !(value >= 0xd800 && value <= 0xdfff);
    return shortest && scalar ? length : 0;
}

void AppendHex(std::string& out, unsigned char byte) {
    constexpr char kDigits[] = "0123456789abcdef";
    out += "\\x";
    out += kDigits[byte >> 4];
    out += kDigits[byte & 0x0f];
}

}  // namespace

std::string TerminalText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const std::size_t length = SequenceLength(text, i);
        // A C1 control is U+0080 to U+009F: 0xc2 then 0x80 to 0x9f.
        const bool c1 =
            length == 2 && lead == 0xc2 && static_cast<unsigned char>(text[i + 1]) < 0xa0;
        if (lead == 0) {
            out += "\\0";
        } else if (length == 1 && lead >= 0x20 && lead != 0x7f) {
            out += text[i];
        } else if (length > 1 && !c1) {
            out.append(text, i, length);
        } else {
            // An invalid byte is escaped alone and decoding resumes at the next one, so a valid
            // character after it survives. A C1 control has both bytes escaped: c2 9b becomes
            // \xc2\x9b.
            for (std::size_t k = 0; k < (length == 0 ? 1 : length); ++k) {
                AppendHex(out, static_cast<unsigned char>(text[i + k]));
            }
        }
        i += length == 0 ? 1 : length;
    }
    return out;
}

}  // namespace win
