// The file format, from the bytes of a file to the kept lines of its table.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "core/config.h"

namespace {

using Lines = std::vector<std::string>;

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
    std::string text;
    for (int i = 0; i < 8; ++i) {
        text += Repeat('x', 1000) + "\r";
    }
    return text + Repeat('y', 200) + "\rZ";
}

Lines PastReadLimitLines() {
    Lines lines(8, Repeat('x', 1000));
    lines.push_back(Repeat('y', 8192 - 8 * 1001));
    return lines;
}

const std::vector<SplitCase>& Cases() {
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
        {"ByteOrderMarkIsText", "\xEF\xBB\xBF;A\rB", {"\xEF\xBB\xBF;A", "B"}},
        {"PercentAndBracesAreText", "%s%n\r{0}%%", {"%s%n", "{0}%%"}},
    };
    return cases;
}

class SplitConfigTextTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitConfigTextTest, KeepsTheLinesTheFormatDefines) {
    CTextTable table;
    SplitConfigText(GetParam().text, table);
    Lines lines;
    for (const auto& line : table) {
        lines.push_back(line->m_strText);
    }
    EXPECT_EQ(lines, GetParam().lines);
}

INSTANTIATE_TEST_SUITE_P(Format, SplitConfigTextTest, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SplitConfigText, AppendsAfterTheLinesAlreadyThere) {
    CTextTable table;
    SplitConfigText("A\rB", table);
    SplitConfigText("C", table);
    ASSERT_EQ(table.size(), 3u);
    EXPECT_EQ(table[2]->m_strText, "C");
}

}  // namespace
