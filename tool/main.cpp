// setup-tool: the publisher's program beside Setup. `check` reports what Setup would make of a
// delivery; `compress` writes a compressed copy of one; `seal` writes its manifest. Exit status: 0
// success, 1 findings or failures, 2 wrong usage.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/gui/app.h"
#include "platform/gui/qt_messages.h"
#include "platform/kernel/terminal_text.h"
#include "res/setup_resources.h"
#include "tool/check.h"
#include "tool/compress_tree.h"
#include "tool/delivery_files.h"
#include "tool/findings.h"
#include "tool/seal.h"

namespace {

constexpr int kSuccess = 0;
constexpr int kFailure = 1;
constexpr int kUsage = 2;

const char kMainHelp[] =
    "Usage: setup-tool COMMAND [ARGUMENTS]\n"
    "       setup-tool --help | --version\n"
    "The publisher's tool for a Setup delivery (SETUP.INI, SETUP.TXT and the source folder).\n"
    "\n"
    "Commands:\n"
    "  check DELIVERY [--json]                 report what Setup would warn about, skip or\n"
    "                                          fail on\n"
    "  compress SOURCE TARGET [--update-ini] [--verbose]\n"
    "                                          write a compressed copy of a delivery or tree\n"
    "  seal DELIVERY                           write the manifest (SETUP.SUM) that Setup\n"
    "                                          checks every installed file against\n"
    "\n"
    "'setup-tool COMMAND --help' describes a command; '--' ends the options, so that the\n"
    "arguments after it may begin with '-'. Exit status: 0 success, 1 findings or failures,\n"
    "2 wrong usage.\n";

const char kCheckHelp[] =
    "Usage: setup-tool check DELIVERY [--json]\n"
    "Reads SETUP.INI and SETUP.TXT of the folder DELIVERY as Setup reads them and walks the\n"
    "source folder as Setup's copy does. Prints one finding a line, FILE:LINE: SEVERITY:\n"
    "MESSAGE (FILE below DELIVERY as given, LINE as an editor numbers it), sorted by file and\n"
    "line, then the number of errors, warnings and notes; with --json one JSON object.\n"
    "Findings are coloured on a terminal, unless NO_COLOR is set.\n"
    "Where the delivery has a SETUP.SUM (setup-tool seal), also names every file that\n"
    "differs from it, that it does not list or that it lists and the source folder lacks,\n"
    "each with the seal to run again, or notes how many files match. With --json, a text\n"
    "that is not UTF-8 has U+FFFD for each such byte and a twin field NAME_bytes with all\n"
    "its bytes in hexadecimal.\n"
    "Exit status: 0 when there is nothing but notes, 1 otherwise, 2 wrong usage.\n";

const char kCompressHelp[] =
    "Usage: setup-tool compress SOURCE TARGET [--update-ini] [--verbose]\n"
    "Writes TARGET (new, or an empty folder) as a copy of SOURCE in which files are in the SZDD\n"
    "form that Setup expands, each under its own name. When SOURCE is a delivery (it holds\n"
    "SETUP.INI) only the files under its source folder (setting 0) are compressed and the rest\n"
    "is copied as it is; otherwise every file is compressed. Folders whose name begins with a\n"
    "dot, which Setup never installs, are copied as they are. Links below the source folder\n"
    "are followed, as Setup follows them; links beside it are made again.\n"
    "Every file keeps its time and permissions. The tree is written into a folder beside\n"
    "TARGET and renamed to it when whole: a run that stops leaves no TARGET.\n"
    "A compressed delivery is sealed (its SETUP.SUM written for what Setup installs).\n"
    "  --update-ini   set settings 5 (the expanded size) and 6 (COMPRESSED) of TARGET's\n"
    "                 SETUP.INI, keeping every other byte of it and its encoding; checked\n"
    "                 before anything is written\n"
    "  --verbose      name every file that compression makes larger (else one line)\n"
    "Exit status: 0 success, 1 a failure, 2 wrong usage.\n";

const char kSealHelp[] =
    "Usage: setup-tool seal DELIVERY\n"
    "Writes SETUP.SUM beside SETUP.INI: every file Setup installs from the source folder, with\n"
    "the size and SHA-256 of the bytes it writes (expanded, for an SZDD file in compressed\n"
    "mode). Setup then checks each file before it keeps it, and installs none that differs;\n"
    "check names every file that differs. Seal again after every change to the files or to\n"
    "settings 0 and 6.\n"
    "Exit status: 0 success, 1 a failure, 2 wrong usage.\n";

// The arguments after the command: options, and the operands (everything after "--" among
// them); a --help anywhere before "--" asks for the command's description.
struct Arguments {
    // Kept with their dashes and in the order given. Split does not check them; each command
    // refuses the ones it does not know.
    std::vector<std::string> options;
    std::vector<std::string> operands;
    bool bHelp = false;
};

// The bare word "help" is not among these: main takes it as a command, while after a command it is
// an ordinary operand.
bool IsHelp(const std::string& arg) {
    return arg == "--help" || arg == "-h";
}

Arguments Split(const std::vector<std::string>& args) {
    Arguments split;
    bool optionsEnded = false;
    for (const std::string& arg : args) {
        // A lone "-" is an operand, not an option. After "--", which is itself dropped, even
        // "--help" is one: "--json -- -x" gives the option "--json" and the operand "-x".
        if (optionsEnded || arg == "-" || !arg.starts_with("-")) {
            split.operands.push_back(arg);
        } else if (arg == "--") {
            optionsEnded = true;
        } else if (IsHelp(arg)) {
            split.bHelp = true;
        } else {
            split.options.push_back(arg);
        }
    }
    return split;
}

// One line saying what is wrong, and where to read the rest.
int Usage(const std::string& message) {
    std::fprintf(stderr, "setup-tool: %s\ntry 'setup-tool --help'\n",
                 win::TerminalText(message).c_str());
    return kUsage;
}

// The framework's application object, which the measure of texts needs: the whole check runs
// in its start-up, and its result is the exit status.
class CCheckApp : public win::CWinApp {
  public:
    explicit CCheckApp(std::function<int()> run)
        : win::CWinApp("setup-tool"), m_run(std::move(run)) {}
    // The work is over when this returns, so FALSE tells the framework to leave without running a
    // message loop; the status then travels through ExitInstance.
    win::BOOL InitInstance() override {
        m_nStatus = m_run();
        return win::FALSE;
    }
    int ExitInstance() override { return m_nStatus; }

  private:
    std::function<int()> m_run;
    // Starts as a failure, so that a start-up that ends before m_run has returned a status is not
    // taken for success.
    int m_nStatus = 1;
};

// Findings name their files by the path as given on the command line, and end with a summary.
int Report(std::vector<Finding> findings, const std::string& given, bool json) {
    for (Finding& finding : findings) {
        // With "good" given, "SETUP.INI" becomes "good/SETUP.INI", and a finding with an empty
        // file name becomes "good" itself. The list is a copy, so the caller's findings keep their
        // names.
        finding.strFile = PathBelowGiven(given, finding.strFile);
    }
    // The JSON object holds the totals itself, so no summary follows it and stdout stays one
    // parsable object.
    if (json) {
        std::fputs(FormatFindingsJson(findings).c_str(), stdout);
    } else {
        // Asked of stdout, where the findings go; stderr may be a terminal while stdout is a pipe.
        const bool colour = UseColour(STDOUT_FILENO);
        for (const Finding& finding : findings) {
            std::printf("%s\n", FormatFinding(finding, colour).c_str());
        }
        std::printf("%s\n", FormatSummary(findings).c_str());
    }
    return HasProblems(findings) ? kFailure : kSuccess;
}

int RunCheck(const Arguments& args) {
    bool json = false;
    for (const std::string& option : args.options) {
        if (option != "--json") {
            return Usage("check has no option " + option);
        }
        // Giving --json twice does no harm.
        json = true;
    }
    if (args.operands.size() != 1) {
        return Usage("check needs one DELIVERY folder");
    }
    const std::string& given = args.operands[0];
    std::error_code ec;
    // With ec passed, a path that cannot be examined gives false here instead of an exception. The
    // failure goes out as a finding, so --json still yields JSON, and the exit status is 1 rather
    // than that of wrong usage.
    if (!std::filesystem::is_directory(given, ec)) {
        const bool exists = std::filesystem::exists(given, ec);
        return Report({{Severity::Error, "", 0,
                        exists ? "not a folder: check needs the delivery's folder"
                               : "no such folder: there is no delivery to check"}},
                      given, json);
    }
    // An absolute path with "." and ".." removed by text alone, without looking at links. The
    // check reads from this one, while given is kept for the names shown to the user.
    const std::string folder = std::filesystem::absolute(given).lexically_normal().string();
    // The texts are measured without a display, whatever the terminal's session offers.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    win::FilterKnownQtNoise();
    // Made only after the platform is set above, because Qt reads QT_QPA_PLATFORM when its
    // application object is created. The lambda refers to locals of this function, which is sound
    // because the check runs inside AfxWinMain, before they go out of scope.
    CCheckApp app([&] { return Report(CheckDelivery(folder, true, given), given, json); });
    // Qt needs argc and argv to stay valid as long as its application object exists, hence static.
    // They are made up here, so that the tool's own arguments are not read as Qt options; name is
    // an array because argv must point to writable characters.
    static int argc = 1;
    static char name[] = "setup-tool";
    static char* argv[] = {name, nullptr};
    return win::AfxWinMain(argc, argv, SetupResources());
}

// Progress on stderr, redrawn in place, only on a terminal: a pipe or a log gets the summary.
class ProgressLine {
  public:
    ProgressLine() : m_bTerminal(isatty(STDERR_FILENO) != 0) {}
    // Show leaves the cursor at the end of its line, so the line is ended here, but only when
    // something was drawn; otherwise a stray empty line would appear.
    ~ProgressLine() {
        if (m_bDrawn) {
            std::fputc('\n', stderr);
        }
    }
    // A copy would have a destructor of its own and could end the same line twice.
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    // Draws at most about five times a second, counted from construction, so a run shorter than
    // 200 ms shows nothing. The last state is exempt once a line stands: drawn at 400 ms and
    // finished at 450 ms, it is still redrawn, so that the line does not stop short of the total.
    void Show(const CompressProgress& p) {
        const auto now = Clock::now();
        const bool last = p.nFilesDone == p.nFiles;
        if (!m_bTerminal ||
            (now - m_last < std::chrono::milliseconds(200) && !(last && m_bDrawn))) {
            return;
        }
        m_last = now;
        m_bDrawn = true;
        // The carriage return goes back to the start of the line, and without a newline the next
        // call writes over this one. Sizes are divided by 2^20: 3145728 bytes show as 3.0 MiB.
        std::fprintf(stderr, "\rcompressing: %zu of %zu files, %.1f of %.1f MiB", p.nFilesDone,
                     p.nFiles, double(p.nBytesDone) / (1 << 20), double(p.nBytes) / (1 << 20));
    }

  private:
    using Clock = std::chrono::steady_clock;
    bool m_bTerminal;
    bool m_bDrawn = false;
    Clock::time_point m_last = Clock::now();
};

// Asks whether Setup.ini was found, not whether it could be opened, so a folder whose SETUP.INI is
// unreadable still counts as a delivery.
bool IsDelivery(const std::string& folder) {
    return ReadDeliveryFile(std::filesystem::absolute(folder).lexically_normal().string(),
                            "Setup.ini")
        .bFound;
}

// Serves both the seal command and the end of compress. It prints its own messages, so callers
// only pass on the status.
int Seal(const std::string& given) {
    std::error_code ec;
    if (!std::filesystem::is_directory(given, ec)) {
        std::fprintf(stderr, "setup-tool: error: %s: no such folder\n",
                     win::TerminalText(given).c_str());
        return kFailure;
    }
    const SealResult result =
        SealDelivery(std::filesystem::absolute(given).lexically_normal().string());
    for (const std::string& error : result.errors) {
        std::fprintf(stderr, "setup-tool: error: %s\n", win::TerminalText(error).c_str());
    }
    // All errors are printed before this return, and the line counting the sealed files appears
    // only when there were none.
    if (!result.errors.empty()) {
        return kFailure;
    }
    // Only the file name is taken from the manifest's path and put below the folder as the user
    // wrote it: "good" gives "good/SETUP.SUM", not an absolute path.
    std::printf("sealed %zu files in %s\n", result.nFiles,
                win::TerminalText(
                    PathBelowGiven(given, std::filesystem::path(result.strManifest).filename()))
                    .c_str());
    return kSuccess;
}

int RunCompress(const Arguments& args) {
    CompressOptions options;
    for (const std::string& option : args.options) {
        if (option == "--update-ini") {
            options.bUpdateIni = true;
        } else if (option == "--verbose") {
            options.bVerbose = true;
        } else {
            return Usage("compress has no option " + option);
        }
    }
    if (args.operands.size() != 2) {
        return Usage("compress needs a SOURCE and a TARGET");
    }
    options.strSource = args.operands[0];
    options.strTarget = args.operands[1];
    CompressResult result;
    {
        // Lives in a block of its own: its destructor ends the progress line before the notes and
        // errors below are written to the same terminal.
        ProgressLine progress;
        result = CompressTree(options, [&](const CompressProgress& p) { progress.Show(p); });
    }
    for (const std::string& note : result.notes) {
        std::fprintf(stderr, "setup-tool: note: %s\n", win::TerminalText(note).c_str());
    }
    for (const std::string& error : result.errors) {
        std::fprintf(stderr, "setup-tool: error: %s\n", win::TerminalText(error).c_str());
    }
    // Comes before the test of bWritten, since a usage error that wrote nothing would otherwise
    // exit with 1 instead of 2.
    if (result.bUsageError) {
        return kUsage;
    }
    if (!result.bWritten) {
        return kFailure;
    }
    // The casts make the byte counts match %llu whatever integer type the fields have.
    std::printf("compressed %zu files, %llu bytes into %llu bytes; copied %zu files as they are\n",
                result.nCompressed, static_cast<unsigned long long>(result.nExpandedBytes),
                static_cast<unsigned long long>(result.nCompressedBytes), result.nCopied);
    // A delivery's manifest is written for the files as they now are; a copied one would
    // hold the sizes and hashes of the files before compression.
    if (result.errors.empty() && IsDelivery(options.strTarget) &&
        Seal(options.strTarget) != kSuccess) {
        // Seal has already said why. The compressed tree stays in place, without being removed
        // again.
        return kFailure;
    }
    // A tree can be written and still have errors; it is then not sealed, and the status is a
    // failure although the summary above was printed.
    return result.errors.empty() ? kSuccess : kFailure;
}

int RunSeal(const Arguments& args) {
    if (!args.options.empty()) {
        return Usage("seal has no option " + args.options.front());
    }
    if (args.operands.size() != 1) {
        return Usage("seal needs one DELIVERY folder");
    }
    return Seal(args.operands[0]);
}

}  // namespace

int main(int argc, char** argv) {
    // Guards argv[1] below and ensures that argv + 2 does not pass the end of the range.
    if (argc < 2) {
        return Usage("no command given");
    }
    const std::string command = argv[1];
    if (IsHelp(command) || command == "help") {
        std::fputs(kMainHelp, stdout);
        return kSuccess;
    }
    if (command == "--version") {
        std::printf("setup-tool %s\n", SETUP_VERSION);
        return kSuccess;
    }
    // With a command alone, argc is 2 and the range is empty, so each command's own count of
    // operands gives the usage message.
    const Arguments args = Split({argv + 2, argv + argc});
    // Choosing the help text also decides whether the command is known. A new command needs an
    // entry here and a branch at the end of main, or it would run as compress.
    const char* help = command == "check"      ? kCheckHelp
                       : command == "compress" ? kCompressHelp
                       : command == "seal"     ? kSealHelp
                                               : nullptr;
    if (help == nullptr) {
        // In "setup-tool --json check" the option stands where the command belongs, and the
        // message says so instead of calling it an unknown command.
        return Usage(command.starts_with("-") ? "no option " + command + " before the command"
                                              : "unknown command " + command);
    }
    // Comes before any check of options or operands, so "check --other --help" prints the
    // description and succeeds.
    if (args.bHelp) {
        std::fputs(help, stdout);
        return kSuccess;
    }
    if (command == "seal") {
        return RunSeal(args);
    }
    // Only check and compress can be left here: unknown names were refused above, and seal has
    // returned.
    return command == "check" ? RunCheck(args) : RunCompress(args);
}
