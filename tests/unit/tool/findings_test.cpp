// How findings are put: the summary's counts in English, the order by file and line, and the
// paths below the folder as the command line gave it.
#include <gtest/gtest.h>

#include "tool/findings.h"
#include "tool/size_limit.h"

namespace {

// Adds notes first and errors last, the reverse of the order in which the summary names them, so
// the counts have to come from each finding's severity and not from its position.
std::vector<Finding> OfSeverities(int errors, int warnings, int notes) {
    std::vector<Finding> findings;
    for (int i = 0; i < notes; ++i) {
        findings.push_back({Severity::Note, "SETUP.INI", 1, "n"});
    }
    for (int i = 0; i < warnings; ++i) {
        findings.push_back({Severity::Warning, "SETUP.INI", 1, "w"});
    }
    for (int i = 0; i < errors; ++i) {
        findings.push_back({Severity::Error, "SETUP.INI", 1, "e"});
    }
    return findings;
}

TEST(ToolFindings, SummaryCountsInEnglish) {
    struct Case {
        int errors, warnings, notes;
        const char* summary;
    };
    // One takes the singular, while zero and the rest take the plural. The 11 catches a rule that
    // looks at the last digit alone, which would give "11 error".
    const Case cases[] = {
        {0, 0, 0, "0 errors, 0 warnings, 0 notes"},
        {0, 1, 3, "0 errors, 1 warning, 3 notes"},
        {1, 2, 1, "1 error, 2 warnings, 1 note"},
        {11, 0, 2, "11 errors, 0 warnings, 2 notes"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatSummary(OfSeverities(c.errors, c.warnings, c.notes)), c.summary);
    }
}

TEST(ToolFindings, SortedByFileThenLineKeepingTheOrderOfOneLine) {
    std::vector<Finding> findings = {
        {Severity::Note, "SETUP.TXT", 21, "a"},   {Severity::Error, "SETUP.INI", 7, "b"},
        {Severity::Error, "Code/x", 0, "c"},      {Severity::Error, "SETUP.INI", 7, "d"},
        {Severity::Warning, "SETUP.INI", 0, "e"}, {Severity::Error, "SETUP.TXT", 3, "f"},
        {Severity::Note, "SETUP.INI", 12, "g"},
    };
    SortFindings(findings);
    std::string order;
    for (const Finding& finding : findings) {
        order += finding.strMessage;
    }
    EXPECT_EQ(order, "cebdgfa");
}

TEST(ToolFindings, PathsBelowTheFolderAsGiven) {
    struct Case {
        const char* given;
        const char* relative;
        const char* path;
    };
    // A slash that ends the given folder is not doubled, and an empty relative path gives the
    // folder alone with no slash added.
    const Case cases[] = {
        {"good", "SETUP.INI", "good/SETUP.INI"},
        {"good/", "Code/a.txt", "good/Code/a.txt"},
        {"../books/Small Machines", "SETUP.TXT", "../books/Small Machines/SETUP.TXT"},
        {".", "SETUP.INI", "./SETUP.INI"},
        {"/", "SETUP.INI", "/SETUP.INI"},
        {"nowhere", "", "nowhere"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PathBelowGiven(c.given, c.relative), c.path);
    }
}

// The files named beyond setting 5's limit are the largest, as few as make the rest fit.
TEST(ToolSizeLimit, NamesTheLargestFilesWithoutWhichTheRestFits) {
    // A total equal to the limit fits, as 10 + 20 against 30. With 35 bytes against 30, leaving
    // out b is enough. Against 9, leaving out b and c still leaves 10, so a is named too. Files of
    // equal size keep their given order, and after five names the rest are only counted.
    const struct {
        std::vector<SizedFile> files;
        std::uint64_t limit;
        const char* named;
    } kCases[] = {
        {{{"a", 10}, {"b", 20}}, 30, ""},
        {{{"a", 10}, {"b", 20}, {"c", 5}}, 30, "'b' (20 bytes)"},
        {{{"a", 10}, {"b", 20}, {"c", 15}}, 9, "'b' (20 bytes), 'c' (15 bytes), 'a' (10 bytes)"},
        {{{"a", 1}, {"b", 1}, {"c", 1}, {"d", 1}, {"e", 1}, {"f", 1}, {"g", 1}},
         0,
         "'a' (1 byte), 'b' (1 byte), 'c' (1 byte), 'd' (1 byte), 'e' (1 byte) and 2 more"},
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(FilesBeyondLimit(c.files, c.limit), c.named);
    }
}

}  // namespace
