// The settings validation as data: each finding's message and line, in step order, then the
// summary once; and the word of line 6. The messages are compared byte for byte.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "core/settings_findings.h"
#include "tests/support/valid_settings.h"
#include "tests/support/validation_messages.h"

namespace {

using Finding = std::pair<int, std::string>;  // line, message

struct SettingsCase {
    const char* name;
    std::vector<std::string> settings;
    std::vector<Finding> findings;  // before the summary
    std::optional<win::BOOL> compressed;
};

// GoogleTest finds this overload by the argument's type and prints the short name in place of the
// whole structure.
void PrintTo(const SettingsCase& c, std::ostream* out) {
    *out << c.name;
}

// Builds the table directly, not through SplitConfigText, so that each entry reaches the
// validation exactly as the case gives it, blanks and control characters included.
CTextTable TableOf(const std::vector<std::string>& lines) {
    CTextTable table;
    for (const std::string& line : lines) {
        table.push_back(std::make_unique<CTextLine>(line));
    }
    return table;
}

std::vector<SettingsCase> Cases() {
    const auto with = ValidSettingsWith;
    return {
        // Valid settings: no finding at all.
        {"Plain", kValidSettings, {}, win::TRUE},
        {"ShortcutFolderInAnyCase", with({{3, "Desktop"}}), {}, win::TRUE},
        {"FavoritesLowerCase", with({{3, "favorites"}}), {}, win::TRUE},
        {"NullLowerCase", with({{3, "null"}}), {}, win::TRUE},
        {"SmallestSize", with({{5, "60000"}}), {}, win::TRUE},
        {"LargestSize", with({{5, "620000000"}}), {}, win::TRUE},
        {"CompressedMixedCase", with({{6, "Compressed"}}), {}, win::TRUE},
        {"UncompressedLowerCase", with({{6, "uncompressed"}}), {}, win::FALSE},
        {"FolderBelowAFolder", with({{0, "Book\\Code/All"}}), {}, win::TRUE},
        {"LowerCaseDriveAndBlanks", with({{1, "c:\\my books  "}}), {}, win::TRUE},
        // One fault: its messages, then the summary.
        {"TabInSource", with({{0, "Co\tde"}}), {{0, M1("Co\tde", "\t")}}, win::TRUE},
        {"QuestionMarkInSource", with({{0, "Code?"}}), {{0, M1("Code?", "?")}}, win::TRUE},
        {"FirstIllegalCharacterReported", with({{0, "a*b:c"}}), {{0, M1("a*b:c", "*")}}, win::TRUE},
        {"ControlCharacterOne", with({{0, "x\x01y"}}), {{0, M1("x\x01y", "\x01")}}, win::TRUE},
        {"PercentAndBracesReachTheMessage",
         with({{0, "%s{0}%%?"}}),
         {{0, M1("%s{0}%%?", "?")}},
         win::TRUE},
        {"DriveOnly", with({{1, "C:"}}), {{1, M2("C:")}}, win::TRUE},
        {"SlashAfterDrive", with({{1, "C:/Quorind"}}), {{1, M2("C:/Quorind")}}, win::TRUE},
        {"NoDriveFolderPartStillSearched",
         with({{1, "Quo:rind"}}),
         {{1, M2("Quo:rind")}, {1, M1(":rind", ":")}},
         win::TRUE},
        {"ColonInFolderPart", with({{1, "C:\\Quo:rind"}}), {{1, M1("Quo:rind", ":")}}, win::TRUE},
        {"ShortcutFolderWithBlank", with({{3, "DESKTOP "}}), {{3, M3("DESKTOP ")}}, win::TRUE},
        {"ShortcutFolderUpperCased", with({{3, "Start Menu"}}), {{3, M3("START MENU")}}, win::TRUE},
        {"SizeTooSmall", with({{5, "59999"}}), {{5, M5("59999")}}, win::TRUE},
        {"SizeTooLarge", with({{5, "620000001"}}), {{5, M5("620000001")}}, win::TRUE},
        {"SizeHuge",
         with({{5, "99999999999999999999"}}),
         {{5, M5("99999999999999999999")}},
         win::TRUE},
        {"SizeWithCommas",
         with({{5, "1,000,000"}}),
         {{5, M4("1,000,000", ",")}, {5, M5("1,000,000")}},
         win::TRUE},
        {"SizeWithLetter", with({{5, "12a"}}), {{5, M4("12A", "A")}, {5, M5("12A")}}, win::TRUE},
        {"SizeLeadingBlank", with({{5, " 100000"}}), {{5, M4(" 100000", " ")}}, win::TRUE},
        {"SizeNegative",
         with({{5, "-100000"}}),
         {{5, M4("-100000", "-")}, {5, M5("-100000")}},
         win::TRUE},
        {"SizeWithAccentedLetter",
         with({{5, "100000\xC3\xA9"}}),
         {{5, M4("100000\xC3\x89", "\xC3\x89")}},
         win::TRUE},
        {"SizeAsFormat",
         with({{5, "%d%n{}"}}),
         {{5, M4("%D%N{}", "%")}, {5, M5("%D%N{}")}},
         win::TRUE},
        {"CompressionYes", with({{6, "yes"}}), {{6, M6("YES")}}, std::nullopt},
        {"CompressionWithBlank",
         with({{6, "COMPRESSED "}}),
         {{6, M6("COMPRESSED ")}},
         std::nullopt},
        // Several faults: one message each, in the order of the steps.
        {"SeveralFaultsInStepOrder",
         {"a*b", "C:Quorind?", "unused", "home", "Quorind", "5k", "maybe"},
         {{0, M1("a*b", "*")},
          {1, M2("C:Quorind?")},
          {1, M1("uorind?", "?")},
          {3, M3("HOME")},
          {5, M4("5K", "K")},
          {5, M5("5K")},
          {6, M6("MAYBE")}},
         std::nullopt},
        // A short file: the missing lines read as empty.
        {"MissingLinesReadAsEmpty",
         {"Code", "C:\\Quorind", "unused"},
         {{3, M3("")}, {5, M5("")}, {6, M6("")}},
         std::nullopt},
    };
}

class ValidationTest : public ::testing::TestWithParam<SettingsCase> {};

TEST_P(ValidationTest, FindsEachProblemOnceThenTheSummary) {
    const SettingsCase& c = GetParam();
    const CTextTable table = TableOf(c.settings);
    const SettingsValidation validation = FindSettingsProblems(table);

    std::vector<Finding> expected = c.findings;
    // The summary is expected once, after the other findings, and only when there are some. It
    // belongs to no single line, hence kNoLine.
    if (!expected.empty()) {
        expected.emplace_back(SettingsFinding::kNoLine, kM7);
    }
    std::vector<Finding> found;
    for (const SettingsFinding& finding : validation.findings) {
        found.emplace_back(finding.nLine, finding.strMessage);
    }
    // Comparing whole vectors checks the order and the number of findings as well as their texts.
    EXPECT_EQ(found, expected);
    EXPECT_EQ(validation.compressed, c.compressed);
    // The lines themselves never change.
    for (std::size_t i = 0; i < c.settings.size(); ++i) {
        // Upper-casing for the messages must work on a copy: the table still holds "12a" after
        // "12A" has been reported.
        EXPECT_EQ(table[i]->m_strText, c.settings[i]);
    }
}

// The case's name becomes part of the test's name, so it must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Settings, ValidationTest, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
