// The settings rewrite keeps every byte but those of the settings it replaces: line ends of
// every kind, blank and comment lines, a missing last line end, a UTF-8 byte-order mark, and
// UTF-16 in its own encoding.
#include <gtest/gtest.h>

#include "tool/ini_update.h"

namespace {
using namespace std::string_literals;

// Runs ReplaceSettings on whole file texts held in memory and compares the result byte for byte. A
// table covers texts that are rewritten and texts that are refused, and a second test covers the
// size limit. Both use the same two new values, and a refusal must come with a reason.
struct Case {
    const char* name;
    std::string before;
    std::string after;  // empty: refused
};

// Settings count from 0, past blank and comment lines: a to e are 0 to 4, so 80000 is setting 5.
const std::vector<SettingValue> kValues = {{5, "78499"}, {6, "COMPRESSED"}};

TEST(ToolIniUpdate, ReplacesOnlyTheSettingsBytes) {
    const Case cases[] = {
        {"crlf", "a\r\nb\r\nc\r\nd\r\ne\r\n80000\r\nUNCOMPRESSED\r\n",
         "a\r\nb\r\nc\r\nd\r\ne\r\n78499\r\nCOMPRESSED\r\n"},
        {"cr-only-no-last-end", "a\rb\rc\rd\re\r80000\rUNCOMPRESSED",
         "a\rb\rc\rd\re\r78499\rCOMPRESSED"},
        {"comments-and-blank-lines",
         ";note\r\na\r\n\r\nb\r\nc\r\n;x\r\nd\r\ne\r\n\r\n 80 \r\n"
         "uncompressed\r\n\r\n;end\r\n",
         ";note\r\na\r\n\r\nb\r\nc\r\n;x\r\nd\r\ne\r\n\r\n78499\r\nCOMPRESSED\r\n\r\n;end\r\n"},
        {"lf-inside-a-line-kept", "a\r\nb\nb\r\nc\r\nd\r\ne\r\n1\r\n2\r\n",
         "a\r\nb\nb\r\nc\r\nd\r\ne\r\n78499\r\nCOMPRESSED\r\n"},
        {"six-lines-appends-setting-6", "a\r\nb\r\nc\r\nd\r\ne\r\n80000",
         "a\r\nb\r\nc\r\nd\r\ne\r\n78499\r\nCOMPRESSED\r\n"},
        {"five-lines-appends-both", "a\rb\rc\rd\re\r", "a\rb\rc\rd\re\r78499\rCOMPRESSED\r"},
        {"four-lines-refused", "a\r\nb\r\nc\r\nd\r\n", ""},
        {"nul-after-the-settings-kept", "a\rb\rc\rd\re\r1\r2\r\0junk"s,
         "a\rb\rc\rd\re\r78499\rCOMPRESSED\r\0junk"s},
        {"nul-before-the-settings-refused", "a\rb\rc\0\rd\re\r1\r2\r"s, ""},
        {"utf8-mark-kept",
         "\xEF\xBB\xBF"
         "a\r\nb\r\nc\r\nd\r\ne\r\n80000\r\nUNCOMPRESSED\r\n",
         "\xEF\xBB\xBF"
         "a\r\nb\r\nc\r\nd\r\ne\r\n78499\r\nCOMPRESSED\r\n"},
        // UTF-16 is rewritten in its own encoding, behind its own mark.
        {"utf16-little-endian-kept",
         "\xFF\xFE"
         "a\0\r\0b\0\r\0c\0\r\0d\0\r\0e\0\r\0"
         "1\0\r\0"
         "2\0"s,
         "\xFF\xFE"
         "a\0\r\0b\0\r\0c\0\r\0d\0\r\0e\0\r\0"
         "7\0008\0004\0009\0009\0\r\0"
         "C\0O\0M\0P\0R\0E\0S\0S\0E\0D\0"s},
        {"utf16-big-endian-with-accents-kept",
         "\xFE\xFF"
         "\0\xE9\0\r\xD8\x3D\xDE\x00\0\r\0c\0\r\0d\0\r\0e\0\r\0"
         "1\0\r\0"
         "2\0\r"s,
         "\xFE\xFF"
         "\0\xE9\0\r\xD8\x3D\xDE\x00\0\r\0c\0\r\0d\0\r\0e\0\r\0"
         "7\0008\0004\0009\0009\0\r\0"
         "C\0O\0M\0P\0R\0E\0S\0S\0E\0D\0\r"s},
        {"utf16-lone-surrogate-refused",
         "\xFF\xFE"
         "a\0\r\0\x00\xD8\r\0c\0\r\0d\0\r\0e\0\r\0"
         "1\0\r\0"
         "2\0"s,
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string why;
        const std::optional<std::string> result = ReplaceSettings(c.before, kValues, why);
        if (c.after.empty()) {
            EXPECT_FALSE(result);
            EXPECT_FALSE(why.empty());
        } else {
            ASSERT_TRUE(result) << why;
            EXPECT_EQ(*result, c.after);
        }
    }
}

// A longer value must not push a later line past the 8192 bytes that Setup reads.
TEST(ToolIniUpdate, RefusesToPushALinePastTheReadLimit) {
    std::string text = "a\rb\rc\rd\re\r1\r2\r";
    // Fills the text to exactly 8192 bytes: 14 before the x's, 8174 of them and 4 for the last
    // line. The new values are 4 and 9 bytes longer, which would move "end" wholly past the limit.
    text += std::string(8192 - text.size() - 4, 'x') + "\rend";
    std::string why;
    EXPECT_FALSE(ReplaceSettings(text, kValues, why));
    EXPECT_NE(why.find("8192"), std::string::npos);
}

}  // namespace
