// Outside text on a terminal: every control character escaped, everything else as it stands.
#include "platform/kernel/terminal_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A raw text and the exact form in which it must appear.
struct EscapeCase {
    std::string text;
    std::string shown;
};

TEST(TerminalTextTest, ControlsAreEscapedAndTextStands) {
    using namespace std::string_literals;
    // NUL becomes \0 and any other control \x with two hex digits. Well-formed UTF-8 stands,
    // except U+0080 to U+009F, whose two bytes are both escaped; \xc2\xa0 is the first pair past
    // them. Bytes that form no valid sequence are escaped one by one. The literal after \x9b is
    // split because the 2 would be read as a further hex digit.
    const std::vector<EscapeCase> cases = {
        {"Code/README.TXT", "Code/README.TXT"},
        {"C:\\Books\\x41", "C:\\Books\\x41"},  // a backslash stands
        {"a\x1b]0;owned\x07z", "a\\x1b]0;owned\\x07z"},
        {"line\nnext\r\t", "line\\x0anext\\x0d\\x09"},
        {"a\0b"s, "a\\0b"},
        {"\0"s, "\\0"},
        {"del\x7f", "del\\x7f"},
        {"c1 \xc2\x9b"
         "2J and \xc2\x80",
         "c1 \\xc2\\x9b2J and \\xc2\\x80"},
        {"caf\xc3\xa9 \xc2\xa0 \xe2\x82\xac \xf0\x9f\x98\x80",
         "caf\xc3\xa9 \xc2\xa0 \xe2\x82\xac \xf0\x9f\x98\x80"},
        {"lone \x9b and \xe9 bytes", "lone \\x9b and \\xe9 bytes"},
        {"cut \xe2\x82", "cut \\xe2\\x82"},
        {"overlong \xc0\x9b \xe0\x80\x9b", "overlong \\xc0\\x9b \\xe0\\x80\\x9b"},
        {"surrogate \xed\xa0\x80", "surrogate \\xed\\xa0\\x80"},
        {"", ""},
    };
    for (const EscapeCase& c : cases) {
        // A failure prints the escaped form, so the message itself sends no control to the
        // terminal.
        EXPECT_EQ(win::TerminalText(c.text), c.shown) << c.shown;
        // Escaping what was escaped changes nothing: a text may pass two writers.
        EXPECT_EQ(win::TerminalText(win::TerminalText(c.text)), c.shown) << c.shown;
    }
}

// No byte of any value gets through as a control.
TEST(TerminalTextTest, NoControlByteSurvives) {
    for (int a = 0; a < 256; ++a) {
        for (int b = 0; b < 256; b += 7) {
            // The value a stands first and again after 0xc2, so 0x80 to 0x9f are tried both alone
            // and as the second byte of a two-byte control.
            const std::string text = {char(a), char(b), char(0xc2), char(a)};
            const std::string shown = win::TerminalText(text);
            for (std::size_t i = 0; i < shown.size(); ++i) {
                // A plain char may be signed, and bytes from 0x80 up would then fail the
                // comparison with 0x20.
                const auto byte = static_cast<unsigned char>(shown[i]);
                ASSERT_TRUE(byte >= 0x20 && byte != 0x7f) << a << " " << b;
                ASSERT_FALSE(byte == 0xc2 && i + 1 < shown.size() &&
                             static_cast<unsigned char>(shown[i + 1]) < 0xa0)
                    << a << " " << b;
            }
        }
    }
}

}  // namespace
