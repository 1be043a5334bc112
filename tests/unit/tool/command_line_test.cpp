// The program's subcommands and exit status: 0 success, 1 findings or failures, 2 wrong usage.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/editor_encodings.h"
#include "tests/unit/tool/tool_test_support.h"

namespace {
using namespace tooltest;
namespace fs = std::filesystem;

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
    texts[5].clear();
    for (int i = 0; i < 120; ++i) {
        texts[5] += "word ";  // a label cut by its height
    }
    WriteText(dir / "too-long/SETUP.TXT", Join(texts));
    std::vector<std::string> settings = ExampleLines("SETUP.INI");
    settings[1] = "C:\\" + std::string(150, 'D');
    WriteText(dir / "too-long/SETUP.INI", Join(settings));
    WriteText(dir / ("too-long/Code/" + std::string(100, 'n')), "x");
    const std::string tooLong = "'" + dir / "too-long" + "'";
    struct Case {
        std::string arguments;
        int status;
        std::string output;  // a piece of what it prints
    };
    const Case cases[] = {
        {"--version", 0, "setup-tool " SETUP_VERSION "\n"},
        {"--help", 0, "Usage: setup-tool COMMAND"},
        {"check --help", 0, "Usage: setup-tool check DELIVERY"},
        {"compress --help", 0, "Usage: setup-tool compress SOURCE TARGET"},
        {"", 2, "no command given"},
        {"frobnicate", 2, "unknown command frobnicate"},
        {"check", 2, "check needs one DELIVERY"},
        {"check " + good + " " + bad, 2, "check needs one DELIVERY"},
        {"check --verbose " + good, 2, "check has no option --verbose"},
        {"compress " + good, 2, "compress needs a SOURCE and a TARGET"},
        {"check " + good, 0, "note: setting 6"},
        {"check " + bad, 1,
         dir / "bad/SETUP.TXT:1: error: SETUP.TXT has 1 text, not 27: texts 1 to 26"},
        {"check --json " + bad, 1,
         "\"severity\": \"error\", \"file\": \"" + dir / "bad/SETUP.TXT\", \"line\": 1"},
        {"check " + tooLong, 1,
         "/too-long/SETUP.TXT:1: error: text 0 does not fit its control in 'Welcome', 'Cancel "
         "Setup'"},
        {"check " + tooLong, 1,
         "/too-long/SETUP.INI:2: error: setting 1 does not fit its control in "
         "'Choose a Destination Folder'"},
        {"check " + tooLong, 1, "text 18 does not fit its control in 'Replace File?'"},
        // Which scale, width or height, and what to cut.
        {"check " + tooLong, 1,
         "'Setup Cancelled' at 100%: it is 146 pixels wide where the control has 78; cut 68 "
         "pixels of width, about 16 characters ('&OK, go on with the installation')"},
        {"check " + tooLong, 1, "pixels high where the control has "},
        {"check " + dir / "nowhere", 1, "no such folder"},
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
// give one valid JSON document, and the text form one finding a line and the summary.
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
    const std::string summary = "5 errors, 1 warning, 0 notes\n";
    ASSERT_TRUE(out.ends_with(summary)) << out;
    out.resize(out.size() - summary.size());
    for (std::size_t start = 0, end; (end = out.find('\n', start)) != std::string::npos;
         start = end + 1) {
        EXPECT_NE(out.substr(start, end - start).find(": "), std::string::npos)
            << "not a finding: " << out.substr(start, end - start);
    }
}

// A backslash in the delivery's folder name (a finding's file) or in a setting (its message)
// stands in the JSON as one, escaped: a JSON reader gives back the very text.
TEST(ToolCommandLine, JsonGivesBackslashesBackAsWritten) {
    TempDir dir;
    CopyExample(dir / "back\\slash");
    CopyExample(dir / "odd");
    WriteText(dir / "odd/SETUP.INI", "Co\\de\r\nC:\\x\r\n");
    const struct {
        std::string folder;
        std::string expected;  // a line of the findings' files and messages, as read back
    } cases[] = {
        {dir / "back\\slash", dir / "back\\slash/SETUP.INI"},
        {dir / "odd", "the source folder 'Co\\de' (setting 0) is missing"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        std::string out;
        EXPECT_EQ(RunTool("check --json '" + c.folder +
                              "' | python3 -c 'import json, sys\n"
                              "for f in json.load(sys.stdin)[\"findings\"]:\n"
                              "    print(f[\"file\"]); print(f[\"message\"])'",
                          &out),
                  0);
        EXPECT_NE(out.find(c.expected), std::string::npos) << out;
    }
}

// A wrong command line gets one line saying what is wrong and where the usage is told, on
// standard error; nothing goes to standard output.
TEST(ToolCommandLine, UsageErrorIsOneLineAndAPointerToHelp) {
    TempDir dir;
    struct Case {
        const char* arguments;
        const char* message;
    };
    const Case cases[] = {
        {"", "no command given"},
        {"frobnicate", "unknown command frobnicate"},
        {"--json check good", "no option --json before the command"},
        {"check", "check needs one DELIVERY folder"},
        {"check a b", "check needs one DELIVERY folder"},
        {"check --verbose good", "check has no option --verbose"},
        {"check good -- --json", "check needs one DELIVERY folder"},
        {"compress a", "compress needs a SOURCE and a TARGET"},
        {"compress --json a b", "compress has no option --json"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        std::string out;
        std::string err;
        EXPECT_EQ(RunToolIn(dir.path(), c.arguments, out, err), 2);
        EXPECT_EQ(out, "");
        EXPECT_EQ(err, std::string("setup-tool: ") + c.message + "\ntry 'setup-tool --help'\n");
    }
}

// "--" ends the options: a folder whose name begins with '-' can be checked, and a "--help"
// after it is a folder's name, not a request for help.
TEST(ToolCommandLine, DoubleDashEndsTheOptions) {
    TempDir dir;
    CopyExample(dir / "-book");
    std::string out;
    std::string err;
    EXPECT_EQ(RunToolIn(dir.path(), "check -- -book", out, err), 0) << out << err;
    EXPECT_NE(out.find("-book/SETUP.INI:7: note: setting 6"), std::string::npos) << out;
    EXPECT_EQ(RunToolIn(dir.path(), "check -- --help", out, err), 1);
    EXPECT_EQ(out,
              "--help: error: no such folder: there is no delivery to check\n"
              "1 error, 0 warnings, 0 notes\n");
    EXPECT_EQ(RunToolIn(dir.path(), "check --help -- -book", out, err), 0);
    EXPECT_TRUE(out.starts_with("Usage: setup-tool check DELIVERY")) << out;
}

// Findings are coloured as compilers colour them on a terminal (here one that script(1) makes),
// never in a pipe or a file, nor where NO_COLOR or a dumb terminal asks for none.
TEST(ToolCommandLine, ColourOnlyOnATerminal) {
    if (RunCommand("script --version >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "script(1) is not installed to give the tool a terminal";
    }
    TempDir dir;
    CopyExample(dir / "bad");
    WriteText(dir / "bad/SETUP.TXT", "&OK\r\n");
    const std::string check = std::string("'") + SETUP_TOOL + "' check '" + dir / "bad" + "'";
    const std::string error = "\033[1;31merror:\033[0m SETUP.TXT has 1 text, not 27";
    const std::string place = "\033[1m" + dir / "bad/SETUP.TXT:1:\033[0m ";
    const struct {
        const char* name;
        std::string command;
        bool coloured;
    } cases[] = {
        {"terminal", "env -u NO_COLOR TERM=xterm script -qec \"" + check + "\" /dev/null", true},
        {"no-color", "env NO_COLOR=1 TERM=xterm script -qec \"" + check + "\" /dev/null", false},
        {"dumb-terminal", "env -u NO_COLOR TERM=dumb script -qec \"" + check + "\" /dev/null",
         false},
        {"file",
         "env -u NO_COLOR TERM=xterm " + check + " >'" + dir / "out" + "'; s=$?; cat '" +
             dir / "out" + "'; exit $s",
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string out;
        EXPECT_EQ(RunCommand(c.command, &out), 1) << out;
        EXPECT_EQ(out.find(place + error) != std::string::npos, c.coloured) << out;
        EXPECT_EQ(out.find('\033') != std::string::npos, c.coloured) << out;
        EXPECT_NE(out.find("SETUP.TXT has 1 text, not 27"), std::string::npos) << out;
    }
}

// The outputs a publisher sees, whole: files named below the folder as it was given, sorted by
// file and line, a summary at the end, JSON for a missing folder too, and nothing of Qt's on
// standard error.
TEST(ToolCommandLine, OutputsAgainstGoldenFiles) {
    TempDir dir;
    CopyExample(dir / "good");
    CopyExample(dir / "lf");
    CopyExample(dir / "shifted");
    std::vector<std::string> texts = ExampleLines("SETUP.TXT");
    texts.erase(texts.begin() + 24);
    WriteText(dir / "shifted/SETUP.TXT", Join(texts));
    WriteText(dir / "lf/SETUP.INI", Join(ExampleLines("SETUP.INI"), "\n"));
    // The encodings: SETUP.INI in UTF-16 naming "Données", SETUP.TXT in UTF-8 with a mark; then
    // SETUP.INI in Latin-1 naming the same folder, SETUP.TXT with line ends of CR alone.
    std::vector<std::string> settings = ExampleLines("SETUP.INI");
    settings[0] = "Données";
    std::vector<std::string> accented = ExampleLines("SETUP.TXT");
    accented[4] = "Bienvenue à l'installation";
    for (const char* name : {"utf16", "latin1"}) {
        CopyExample(dir / name);
        fs::rename(dir / name + "/Code", dir / name + "/Données");
    }
    WriteText(dir / "utf16/SETUP.INI", EditorBytes(settings, EditorForm::Utf16Le));
    WriteText(dir / "utf16/SETUP.TXT", EditorBytes(accented, EditorForm::Utf8WithMark));
    WriteText(dir / "latin1/SETUP.INI", EditorBytes(settings, EditorForm::Latin1));
    WriteText(dir / "latin1/SETUP.TXT", EditorBytes(accented, EditorForm::CrOnly));
    // A SETUP.TXT that a transfer damaged: cut in the middle of text 14, a byte of text 9 lost.
    CopyExample(dir / "damaged");
    std::string damaged = Join(ExampleLines("SETUP.TXT"));
    damaged = damaged.substr(0, damaged.find(ExampleLines("SETUP.TXT")[14]) + 10);
    damaged[damaged.find(ExampleLines("SETUP.TXT")[9]) + 3] = '\xFF';
    WriteText(dir / "damaged/SETUP.TXT", damaged);
    struct Case {
        const char* arguments;
        int status;
        const char* golden;
    };
    const Case cases[] = {
        {"check good", 0, "check-example.txt"},
        {"check --json good/", 0, "check-example.json"},
        {"check nowhere", 1, "check-missing-folder.txt"},
        {"check --json nowhere", 1, "check-missing-folder.json"},
        {"check lf", 1, "check-lf-only-settings.txt"},
        {"check shifted", 1, "check-text-24-missing.txt"},
        {"check utf16", 0, "check-utf16-settings-utf8-mark-texts.txt"},
        {"check --json utf16", 0, "check-utf16-settings-utf8-mark-texts.json"},
        {"check latin1", 1, "check-latin1-settings-cr-only-texts.txt"},
        {"check damaged", 1, "check-texts-cut-with-a-bad-byte.txt"},
        {"check --json damaged", 1, "check-texts-cut-with-a-bad-byte.json"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        std::string out;
        std::string err;
        EXPECT_EQ(RunToolIn(dir.path(), c.arguments, out, err), c.status);
        EXPECT_EQ(out, Golden(c.golden));
        EXPECT_EQ(err, "");
    }
}

}  // namespace
