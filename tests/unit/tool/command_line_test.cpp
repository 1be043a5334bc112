// The program's subcommands and exit status: 0 success, 1 findings or failures, 2 wrong usage.
#include <gtest/gtest.h>

#include "tests/unit/tool/tool_test_support.h"

namespace {
using namespace tooltest;

TEST(ToolCommandLine, ExitStatusOfEachForm) {
    TempDir dir;
    CopyExample(dir / "good");
    CopyExample(dir / "bad");
    WriteText(dir / "bad/SETUP.TXT", "&OK\r\n");
    const std::string good = "'" + dir / "good" + "'";
    const std::string bad = "'" + dir / "bad" + "'";
    // Texts too long for their controls: a button, the destination's folder label, and the
    // overwrite question's first line with the tree's longest name filled in.
    CopyExample(dir / "too-long");
    std::vector<std::string> texts = ExampleLines("SETUP.TXT");
    texts[0] = "&OK, go on with the installation";
    WriteText(dir / "too-long/SETUP.TXT", Join(texts));
    std::vector<std::string> settings = ExampleLines("SETUP.INI");
    settings[1] = "C:\\" + std::string(150, 'D');
    WriteText(dir / "too-long/SETUP.INI", Join(settings));
    WriteText(dir / ("too-long/Code/" + std::string(100, 'n')), "x");
    const std::string tooLong = "'" + dir / "too-long" + "'";
    struct Case {
        std::string arguments;
        int status;
        const char* output;  // a piece of what it prints
    };
    const Case cases[] = {
        {"--help", 0, "Usage: setup-tool COMMAND"},
        {"check --help", 0, "Usage: setup-tool check DELIVERY"},
        {"compress --help", 0, "Usage: setup-tool compress SOURCE TARGET"},
        {"", 2, "no command given"},
        {"frobnicate", 2, "unknown command frobnicate"},
        {"check", 2, "check needs one DELIVERY"},
        {"check " + good + " " + bad, 2, "check needs one DELIVERY"},
        {"check --verbose " + good, 2, "unknown option --verbose"},
        {"compress " + good, 2, "compress needs a SOURCE and a TARGET"},
        {"check " + good, 0, "note: setting 6"},
        {"check " + bad, 1, "SETUP.TXT:1: error: SETUP.TXT has 1 lines"},
        {"check --json " + bad, 1, "\"severity\": \"error\", \"file\": \"SETUP.TXT\", \"line\": 1"},
        {"check " + tooLong, 1,
         "SETUP.TXT:1: error: line 0 does not fit its control in 'Welcome', 'Cancel Setup'"},
        {"check " + tooLong, 1,
         "SETUP.INI:2: error: setting 1 does not fit its control in "
         "'Choose a Destination Folder'"},
        {"check " + tooLong, 1, "line 18 does not fit its control in 'Replace File?'"},
        {"check " + dir / "nowhere", 1, "not a folder"},
        {"compress " + dir / "nowhere" + " " + dir / "out", 1, "not a folder"},
        {"compress " + good + " " + dir / "packed" + " --update-ini", 0, "compressed 13 files"},
        {"check " + dir / "packed", 0, "13 of 13 files are in SZDD form"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        std::string out;
        EXPECT_EQ(RunTool(c.arguments, &out), c.status) << out;
        EXPECT_NE(out.find(c.output), std::string::npos) << out;
    }
}

// Quotes, backslashes, control characters and bytes that are not UTF-8 from the files still
// give one valid JSON document, and the text form one finding a line.
TEST(ToolCommandLine, JsonIsValidWhateverTheFilesHold) {
    TempDir dir;
    CopyExample(dir / "odd");
    WriteText(dir / "odd/SETUP.INI", "Co\"de\\\t\xE9\r\nC:\\x\r\n");
    const std::string odd = "'" + dir / "odd" + "'";
    EXPECT_EQ(RunTool("check --json " + odd +
                      " | python3 -c 'import json, sys; "
                      "json.load(sys.stdin)'"),
              0);
    std::string out;
    EXPECT_EQ(RunTool("check " + odd, &out), 1);
    for (std::size_t start = 0, end; (end = out.find('\n', start)) != std::string::npos;
         start = end + 1) {
        EXPECT_NE(out.substr(start, end - start).find(": "), std::string::npos)
            << "not a finding: " << out.substr(start, end - start);
    }
}

}  // namespace
