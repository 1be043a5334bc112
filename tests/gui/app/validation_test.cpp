// The settings validation: the messages of each finding, in step order, then the summary once;
// and the compression flag that line 6 sets.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "core/state.h"
#include "setup_run.h"

namespace {

using MessageTexts = std::vector<std::string>;

std::string M1(const std::string& entry, const std::string& character) {
    return "The '" + entry +
           "' entry in SETUP.INI is invalid because\nit contains the illegal "
           "character '" +
           character + "'.\n(Directory names cannot contain this character.)";
}
std::string M2(const std::string& entry) {
    return "The '" + entry +
           "' entry in SETUP.INI looks suspicious.\nIt should be an entry like 'C:\\Quorind'.";
}
std::string M3(const std::string& entry) {
    return "The '" + entry +
           "' entry in SETUP.INI looks suspicious.\nIt should be either 'NULL,' 'Favorites,' or "
           "'Desktop.'";
}
std::string M4(const std::string& entry, const std::string& character) {
    return "The '" + entry +
           "' entry in SETUP.INI invalid because\nit contains the illegal "
           "character '" +
           character + "'.\n(This entry is the total size of the installed files.)";
}
std::string M5(const std::string& entry) {
    return "The '" + entry +
           "' entry in SETUP.INI is suspiciously small or large.\n(This entry "
           "is the total size of the installed files.)";
}
std::string M6(const std::string& entry) {
    return "The '" + entry +
           "' entry in SETUP.INI is invalid.\nIt should be either 'COMPRESSED' or 'Uncompressed'.";
}
const std::string kM7 =
    "At least one entry in SETUP.INI is suspicious.\nSetup will continue, but the results will be "
    "unpredictable.";

struct SettingsCase {
    const char* name;
    std::vector<std::pair<std::size_t, std::string>> changes;  // line, text
    MessageTexts findings;                                     // before M7
    win::BOOL compressed;
};

// Test names carry the case's name, not its bytes.
void PrintTo(const SettingsCase& c, std::ostream* out) {
    *out << c.name;
}

std::vector<std::string> Apply(const SettingsCase& c) {
    std::vector<std::string> lines = kValidSettings;
    for (const auto& [line, text] : c.changes) {
        lines[line] = text;
    }
    return lines;
}

const std::vector<SettingsCase>& ValidCases() {
    static const std::vector<SettingsCase> cases = {
        {"Plain", {}, {}, win::TRUE},
        {"ShortcutFolderInAnyCase", {{3, "Desktop"}}, {}, win::TRUE},
        {"FavoritesLowerCase", {{3, "favorites"}}, {}, win::TRUE},
        {"NullLowerCase", {{3, "null"}}, {}, win::TRUE},
        {"SmallestSize", {{5, "60000"}}, {}, win::TRUE},
        {"LargestSize", {{5, "620000000"}}, {}, win::TRUE},
        {"CompressedMixedCase", {{6, "Compressed"}}, {}, win::TRUE},
        {"UncompressedLowerCase", {{6, "uncompressed"}}, {}, win::FALSE},
        {"FolderBelowAFolder", {{0, "Book\\Code/All"}}, {}, win::TRUE},
        {"LowerCaseDriveAndBlanks", {{1, "c:\\my books  "}}, {}, win::TRUE},
    };
    return cases;
}

const std::vector<SettingsCase>& SingleFaultCases() {
    static const std::vector<SettingsCase> cases = {
        {"TabInSource", {{0, "Co\tde"}}, {M1("Co\tde", "\t")}, win::TRUE},
        {"QuestionMarkInSource", {{0, "Code?"}}, {M1("Code?", "?")}, win::TRUE},
        {"FirstIllegalCharacterReported", {{0, "a*b:c"}}, {M1("a*b:c", "*")}, win::TRUE},
        {"ControlCharacterOne", {{0, "x\x01y"}}, {M1("x\x01y", "\x01")}, win::TRUE},
        {"PercentAndBracesReachTheMessage", {{0, "%s{0}%%?"}}, {M1("%s{0}%%?", "?")}, win::TRUE},
        {"DriveOnly", {{1, "C:"}}, {M2("C:")}, win::TRUE},
        {"SlashAfterDrive", {{1, "C:/Quorind"}}, {M2("C:/Quorind")}, win::TRUE},
        {"NoDriveFolderPartStillSearched",
         {{1, "Quo:rind"}},
         {M2("Quo:rind"), M1(":rind", ":")},
         win::TRUE},
        {"ColonInFolderPart", {{1, "C:\\Quo:rind"}}, {M1("Quo:rind", ":")}, win::TRUE},
        {"ShortcutFolderWithBlank", {{3, "DESKTOP "}}, {M3("DESKTOP ")}, win::TRUE},
        {"ShortcutFolderUpperCased", {{3, "Start Menu"}}, {M3("START MENU")}, win::TRUE},
        {"SizeTooSmall", {{5, "59999"}}, {M5("59999")}, win::TRUE},
        {"SizeTooLarge", {{5, "620000001"}}, {M5("620000001")}, win::TRUE},
        {"SizeHuge", {{5, "99999999999999999999"}}, {M5("99999999999999999999")}, win::TRUE},
        {"SizeWithCommas", {{5, "1,000,000"}}, {M4("1,000,000", ","), M5("1,000,000")}, win::TRUE},
        {"SizeWithLetter", {{5, "12a"}}, {M4("12A", "A"), M5("12A")}, win::TRUE},
        {"SizeLeadingBlank", {{5, " 100000"}}, {M4(" 100000", " ")}, win::TRUE},
        {"SizeNegative", {{5, "-100000"}}, {M4("-100000", "-"), M5("-100000")}, win::TRUE},
        {"SizeWithAccentedLetter",
         {{5, "100000\xC3\xA9"}},
         {M4("100000\xC3\x89", "\xC3\x89")},
         win::TRUE},
        {"SizeAsFormat", {{5, "%d%n{}"}}, {M4("%D%N{}", "%"), M5("%D%N{}")}, win::TRUE},
        {"CompressionYes", {{6, "yes"}}, {M6("YES")}, win::FALSE},
        {"CompressionWithBlank", {{6, "COMPRESSED "}}, {M6("COMPRESSED ")}, win::FALSE},
    };
    return cases;
}

class ValidationTest : public SetupRunTest, public ::testing::WithParamInterface<SettingsCase> {
  protected:
    void RunWith(const std::vector<std::string>& settings, const MessageTexts& findings,
                 win::BOOL compressed) {
        WriteSettings(settings);
        WriteTexts(MarkedTexts());
        MessageTexts expected = findings;
        if (!expected.empty()) {
            expected.push_back(kM7);
        }
        EXPECT_EQ(RunAnsweringMessages(expected.size()), 1);
        EXPECT_EQ(Texts(m_log), expected);
        for (const auto& record : m_log) {
            EXPECT_EQ(record.caption, ProgramTitle());
            EXPECT_EQ(record.type, win::MB_OK | win::MB_ICONSTOP);
            EXPECT_FALSE(record.hasOwner);
        }
        for (win::HWND mainWnd : m_mainWndDuringMessages) {
            EXPECT_EQ(mainWnd, nullptr) << "a validation message after the backdrop";
        }
        EXPECT_EQ(g_bCompressed, compressed);
        EXPECT_EQ(g_bConfigLoaded, win::TRUE);
        // Validation never changes a line: the destination is line 1 as written.
        EXPECT_EQ(g_strDest, settings[1]);
    }
};

auto CaseName = [](const auto& info) { return std::string(info.param.name); };

using ValidSettingsTest = ValidationTest;
TEST_P(ValidSettingsTest, GiveNoMessage) {
    RunWith(Apply(GetParam()), GetParam().findings, GetParam().compressed);
}
INSTANTIATE_TEST_SUITE_P(Settings, ValidSettingsTest, ::testing::ValuesIn(ValidCases()), CaseName);

using SingleFaultTest = ValidationTest;
TEST_P(SingleFaultTest, GivesItsMessagesThenTheSummaryOnce) {
    RunWith(Apply(GetParam()), GetParam().findings, GetParam().compressed);
}
INSTANTIATE_TEST_SUITE_P(Settings, SingleFaultTest, ::testing::ValuesIn(SingleFaultCases()),
                         CaseName);

TEST_F(ValidationTest, SeveralFaultsInStepOrder) {
    RunWith({"a*b", "C:Quorind?", "unused", "home", "Quorind", "5k", "maybe"},
            {M1("a*b", "*"), M2("C:Quorind?"), M1("uorind?", "?"), M3("HOME"), M4("5K", "K"),
             M5("5K"), M6("MAYBE")},
            win::FALSE);
}

// A blank line in the middle of a file vanishes, so an empty line 5 is one past the file's end.
TEST_F(ValidationTest, MissingLinesReadAsEmpty) {
    RunWith({"Code", "C:\\Quorind", "unused"}, {M3(""), M5(""), M6("")}, win::FALSE);
}

}  // namespace
