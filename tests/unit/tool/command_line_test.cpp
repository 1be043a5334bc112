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

}  // namespace
