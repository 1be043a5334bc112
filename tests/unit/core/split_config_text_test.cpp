// The file format, from the bytes of a file, in the encodings editors write, to the kept lines
// of its table.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "core/config.h"
#include "core/config_text.h"

namespace {

using Lines = std::vector<std::string>;

// The text is a std::string because some cases contain NUL bytes. Those are built with an explicit
// length, as a plain literal would end at the first NUL.
struct SplitCase {
    const char* name;
    std::string text;
    Lines lines;
};

// Test names carry the case's name, not its bytes.
void PrintTo(const SplitCase& c, std::ostream* out) {
    *out << c.name;
}

std::string Repeat(char c, std::size_t count) {
    return std::string(count, c);
}

// Eight lines of 1000 characters, each ended by CR, then a line that the 8192nd byte cuts.
std::string PastReadLimit() {
    // The eight lines take 8 * 1001 = 8008 bytes, which leaves room for 184 of the 200 y's; the
    // rest and the "Z" lie past the limit.
    std::string text;
    for (int i = 0; i < 8; ++i) {
        text += Repeat('x', 1000) + "\r";
    }
    return text + Repeat('y', 200) + "\rZ";
}

// A UTF-16 file of ASCII and Latin-1 text, with its byte-order mark.
std::string Utf16(const std::string& latin1, bool bigEndian) {
    // Each Latin-1 byte equals its Unicode code point, so a zero byte beside it makes the UTF-16
    // unit: "A" becomes 41 00 in little-endian order and 00 41 in big-endian.
    std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (const char c : latin1) {
        bytes += bigEndian ? std::string{'\0', c} : std::string{c, '\0'};
    }
    return bytes;
}

// Five lines of 1000 characters in UTF-16: the 8192 bytes read are the mark and 4095
// characters, four whole lines and 87 characters of the fifth.
std::string Utf16PastReadLimit() {
    // The mark takes 2 bytes and 4095 characters take 8190. Four lines with their CR LF are 4 *
    // 1002 = 4008 characters, which leaves 87.
    std::string text;
    for (int i = 0; i < 5; ++i) {
        text += Repeat('x', 1000) + "\r\n";
    }
    return Utf16(text, false);
}

Lines PastReadLimitLines() {
    Lines lines(8, Repeat('x', 1000));
    // The count works out as 8192 - 8008 = 184.
    lines.push_back(Repeat('y', 8192 - 8 * 1001));
    return lines;
}

// A CR ends a line, and the run of CRs and LFs after it is swallowed, so blank lines vanish. At
// the very start there is no earlier line end to swallow it, so a leading CR LF gives an empty
// first line. An LF before the CR stays in the line, and ";" starts a comment only at column zero.
const std::vector<SplitCase>& Cases() {
    // Literals are split after a hex escape when the next letter, such as "A" or "e", would be
    // read as one more hex digit. UTF-16 text comes out as UTF-8, so E9 becomes C3 A9, while the
    // same byte in a file without a mark is kept as it is.
    static const std::vector<SplitCase> cases = {
        {"EmptyText", "", {}},
        {"LastLineNeedsNoLineEnd", "A", {"A"}},
        {"BlankAndCommentLinesVanish", "A\r\n\r\n;comment\r\n B ", {"A", " B "}},
        {"CrAloneEndsALine", "A\rB\r", {"A", "B"}},
        {"CrLfEndsALine", "A\r\nB\r\n", {"A", "B"}},
        {"CrCrLfLfEndsALine", "A\r\r\n\nB\r\r\n\n", {"A", "B"}},
        {"CrLfRunInAnyOrder", "A\r\n\n\r\r\nB", {"A", "B"}},
        {"CrRunsAtEndAddNothing", "A\r\n\r\n\r\r\n\n", {"A"}},
        {"LeadingCrLfGivesEmptyFirstLine", "\r\nA\r\nB", {"", "A", "B"}},
        {"LeadingCrAloneGivesEmptyLine", "\r", {""}},
        {"LoneLfIsAnOrdinaryCharacter", "A\nB\nC\n", {"A\nB\nC\n"}},
        {"LfBeforeCrBelongsToTheLine", "\nA\n\rB", {"\nA\n", "B"}},
        {"CommentOnlyAtColumnZero", ";x\r ;y\rz;w\r;", {" ;y", "z;w"}},
        {"CommentAfterLeadingCrLf", "\r\n;c\r\nA", {"", "A"}},
        {"BlanksAndTabsKept", "  \r\t A \t\r", {"  ", "\t A \t"}},
        {"NulEndsTheText", std::string("A\rB\0C\rD", 7), {"A", "B"}},
        {"NulFirstGivesNothing", std::string("\0A\rB", 4), {}},
        {"OnlyTheFirst8192BytesCount", PastReadLimit(), PastReadLimitLines()},
        {"LineCutTo1023", Repeat('a', 1500) + "\rB", {Repeat('a', 1023), "B"}},
        {"LineOf1023KeptAndOf1024Cut",
         Repeat('a', 1023) + "\r" + Repeat('b', 1024),
         {Repeat('a', 1023), Repeat('b', 1023)}},
        {"NonUtf8BytesKept", "\xE9t\xE9\r\xFF\xFE\x80", {"\xE9t\xE9", "\xFF\xFE\x80"}},
        {"Utf8MarkSkipped",
         "\xEF\xBB\xBF"
         "A\r\nB",
         {"A", "B"}},
        {"CommentAfterUtf8Mark", "\xEF\xBB\xBF;A\rB", {"B"}},
        {"Utf8MarkOnlyAtTheStart",
         "A\r\xEF\xBB\xBF"
         "B",
         {"A",
          "\xEF\xBB\xBF"
          "B"}},
        {"Utf8MarkBeforeLineEnd", "\xEF\xBB\xBF\r\nA", {"", "A"}},
        {"Utf16LittleEndian",
         Utf16("Donn\xE9"
               "es\r\n;c\r\nB",
               false),
         {"Donn\xC3\xA9"
          "es",
          "B"}},
        {"Utf16BigEndian",
         Utf16("Donn\xE9"
               "es\r\n;c\r\nB",
               true),
         {"Donn\xC3\xA9"
          "es",
          "B"}},
        {"Utf16NulEndsTheText", Utf16(std::string("A\rB\0C", 5), false), {"A", "B"}},
        {"Utf16OnlyTheFirst8192BytesCount",
         Utf16PastReadLimit(),
         {Repeat('x', 1000), Repeat('x', 1000), Repeat('x', 1000), Repeat('x', 1000),
          Repeat('x', 87)}},
        {"Utf16WithoutMarkIsBytes", std::string("A\0\rB", 4), {"A"}},
        {"PercentAndBracesAreText", "%s%n\r{0}%%", {"%s%n", "{0}%%"}},
    };
    return cases;
}

class SplitConfigTextTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitConfigTextTest, KeepsTheLinesTheFormatDefines) {
    CTextTable table;
    // Decoding comes first so that the splitter sees text without a mark; with the mark's bytes
    // still in front, a ";" would not be at column zero and the comment would be kept as a line.
    SplitConfigText(DecodeConfigBytes(GetParam().text).strText, table);
    Lines lines;
    for (const auto& line : table) {
        lines.push_back(line->m_strText);
    }
    EXPECT_EQ(lines, GetParam().lines);
}

// The names in the table become test names, so each must be unique and free of blanks and
// punctuation.
INSTANTIATE_TEST_SUITE_P(Format, SplitConfigTextTest, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// How the text was found, for the check's findings and for a rewrite of the file's own bytes.
TEST(DecodeConfigBytes, NamesTheEncodingAndWhereTheTextBegins) {
    // The text starts at 3 after a UTF-8 mark but at 0 for UTF-16, whose mark is not counted here.
    // The zero bytes inside UTF-16 units do not count as a cut, nor does a NUL at byte 8193, which
    // is past the limit.
    struct {
        std::string bytes;
        ConfigEncoding encoding;
        std::size_t nTextStart;
        bool bCutAtNul;
    } const cases[] = {
        {"A\r\nB", ConfigEncoding::Bytes, 0, false},
        {"\xFE", ConfigEncoding::Bytes, 0, false},  // half of a mark
        {"\xEF\xBB\xBF"
         "A",
         ConfigEncoding::Utf8WithMark, 3, false},
        {std::string("\xEF\xBB\xBF"
                     "A\0B",
                     6),
         ConfigEncoding::Utf8WithMark, 3, true},
        {Utf16("A", false), ConfigEncoding::Utf16LittleEndian, 0, false},
        {Utf16("A", true), ConfigEncoding::Utf16BigEndian, 0, false},
        {std::string(8192, 'a') + std::string(1, '\0'), ConfigEncoding::Bytes, 0, false},
    };
    for (const auto& c : cases) {
        // Only the first 8 bytes are shown, since one case is 8193 bytes long.
        SCOPED_TRACE(c.bytes.substr(0, 8));
        const ConfigText text = DecodeConfigBytes(c.bytes);
        EXPECT_EQ(text.encoding, c.encoding);
        EXPECT_EQ(text.nTextStart, c.nTextStart);
        EXPECT_EQ(text.bCutAtNul, c.bCutAtNul);
    }
}

// Splitting does not clear the table, so a caller that wants only the new lines must pass an empty
// one.
TEST(SplitConfigText, AppendsAfterTheLinesAlreadyThere) {
    CTextTable table;
    SplitConfigText("A\rB", table);
    SplitConfigText("C", table);
    ASSERT_EQ(table.size(), 3u);
    EXPECT_EQ(table[2]->m_strText, "C");
}

}  // namespace
