// The delivery's small files as every kind of entry, each case through a whole run of Setup and
// through `setup-tool check` of the same delivery, both under a limit of address space that an
// allocation of a huge file's size cannot pass: what each says, how each ends, and that both
// give the same answer. Under root the program runs as nobody, so that a file without read
// permission is one.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "core/manifest.h"
#include "install_run.h"
#include "tests/support/file_bytes.h"
#include "tests/support/run_unprivileged.h"

namespace fs = std::filesystem;

namespace {

// Far below a 64 GiB file's size, far above what a run needs.
constexpr unsigned long long kAddressSpace = 4ULL << 30;

// The sanitizers reserve more address space than any limit a test could set.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kLimitAddressSpace = false;
#else
constexpr bool kLimitAddressSpace = true;
#endif

std::string Quoted(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

// setup-tool check of the delivery in its own process; its exit status and its standard output.
int RunCheck(const fs::path& delivery, std::string& out) {
    const std::string limit =
        kLimitAddressSpace ? "/usr/bin/prlimit --as=" + std::to_string(kAddressSpace) + " " : "";
    const std::string command = limit + Quoted(SETUP_TOOL) + " check " + Quoted(delivery) + " 2>&1";
    std::FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return -1;
    }
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
        out.append(buffer, n);
    }
    const int status = pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// This process, in which Setup runs, under the same limit.
void LimitAddressSpace() {
    if (kLimitAddressSpace) {
        const rlimit limit{kAddressSpace, kAddressSpace};
        ASSERT_EQ(setrlimit(RLIMIT_AS, &limit), 0);
    }
}

const std::string kA = "a";

std::string SealedManifest() {
    return FormatManifest({{"a.txt", kA.size(), win::HashOf(kA), 0}});
}

// A manifest whose checksum holds, of a million files and then a line that is no file's.
std::string MillionLineManifest() {
    std::string body = "setup-manifest 1\n";
    const std::string hash = win::HashToHex(win::HashOf(kA));
    char path[16];
    for (int i = 0; i < 1000000; ++i) {
        std::snprintf(path, sizeof path, "f%07d", i);
        body += hash + " 1 " + path + "\n";
    }
    body += "no file's line\n";
    return body + "end " + win::HashToHex(win::HashOf(body)) + "\n";
}

using Make = std::function<void(const fs::path& at)>;

Make File(std::string bytes) {
    return [bytes](const fs::path& at) { WriteWholeFile(at, bytes); };
}
Make LinkTo(std::string target) {
    return [target](const fs::path& at) { fs::create_symlink(target, at); };
}
const Make kPipe = [](const fs::path& at) { ASSERT_EQ(mkfifo(at.c_str(), 0644), 0); };
const Make kFolder = [](const fs::path& at) { fs::create_directory(at); };
const Make kSparse = [](const fs::path& at) {
    WriteWholeFile(at, "");
    fs::resize_file(at, std::uintmax_t(64) << 30);
};
const Make kUnreadable = [](const fs::path& at) {
    WriteWholeFile(at, SealedManifest());
    fs::permissions(at, fs::perms::none);
};

struct SmallFileCase {
    const char* name;
    const char* file;  // the entry's name in the delivery
    Make make;
    // Setup: a text on stderr (empty: nothing at all), and how the run ends.
    std::string setupSays;
    bool bFinished;          // SETUP.SUM: the finished dialog, else the failure message
    const char* startupBox;  // SETUP.INI, SETUP.TXT: the start-up message, or none
    // check: a text in its report, and its exit status.
    std::string checkSays;
    int checkStatus;
    bool bListedFileInstalled = false;  // a failed run that installed what the manifest vouches for
};

void PrintTo(const SmallFileCase& c, std::ostream* out) {
    *out << c.name;
}

const std::string kUnread = "was not installed: SETUP.SUM is damaged (it cannot be read: ";
const std::string kCheckUnread = "SETUP.SUM: error: the manifest cannot be read (";
const std::string kCantOpenTxt = "Can't open SETUP.TXT. Using default values....";

std::vector<SmallFileCase> Cases() {
    return {
        {"SumRegular", "SETUP.SUM", File(SealedManifest()), "", true, nullptr, "0 errors", 0},
        {"SumLinkToAManifest", "SETUP.SUM",
         [](const fs::path& at) {
             WriteWholeFile(at.parent_path() / "sums/real.sum", SealedManifest());
             fs::create_symlink("sums/real.sum", at);
         },
         "", true, nullptr, "0 errors", 0},
        {"SumPipe", "SETUP.SUM", kPipe, kUnread + "it is a named pipe, not a file)", false, nullptr,
         kCheckUnread + "it is a named pipe, not a file)", 1},
        {"SumDevZeroBehindALink", "SETUP.SUM", LinkTo("/dev/zero"),
         kUnread + "it is a device, not a file)", false, nullptr,
         kCheckUnread + "it is a device, not a file)", 1},
        {"SumFolder", "SETUP.SUM", kFolder, kUnread + "it is a folder, not a file)", false, nullptr,
         kCheckUnread + "it is a folder, not a file)", 1},
        {"SumDanglingLink", "SETUP.SUM", LinkTo("nowhere.sum"),
         kUnread + "it is a symbolic link to nothing)", false, nullptr,
         kCheckUnread + "it is a symbolic link to nothing)", 1},
        {"SumSparse64GiB", "SETUP.SUM", kSparse, kUnread + "it is larger than 268435456 bytes)",
         false, nullptr, kCheckUnread + "it is larger than 268435456 bytes)", 1},
        {"SumUnreadable", "SETUP.SUM", kUnreadable, kUnread + "permission denied)", false, nullptr,
         kCheckUnread + "permission denied)", 1},
        {"SumMillionLines", "SETUP.SUM", File(MillionLineManifest()),
         "was not installed: SETUP.SUM is damaged (line 1000002 is not a file's line)", false,
         nullptr,
         "SETUP.SUM:1000002: error: the manifest is damaged: line 1000002 is not a file's line", 1},
        {"SumNulInAPath", "SETUP.SUM",
         File(FormatManifest({{"a.txt", kA.size(), win::HashOf(kA), 0},
                              {std::string("a\0b.txt", 7), 1, win::HashOf(kA), 0}})),
         "Setup: 'Code/a\\0b.txt' is listed in SETUP.SUM but missing from the source folder\n",
         false, nullptr, "'Code/a\\0b.txt' is missing from the source folder", 1, true},
        {"TxtPipe", "SETUP.TXT", kPipe,
         "Setup: 'SETUP.TXT' cannot be read: it is a named pipe, not a file\n", false,
         kCantOpenTxt.c_str(), kCantOpenTxt + " (it is a named pipe, not a file;", 1},
        {"TxtDevZeroBehindALink", "SETUP.TXT", LinkTo("/dev/zero"),
         "Setup: 'SETUP.TXT' cannot be read: it is a device, not a file\n", false,
         kCantOpenTxt.c_str(), kCantOpenTxt + " (it is a device, not a file;", 1},
        {"TxtFolder", "SETUP.TXT", kFolder,
         "Setup: 'SETUP.TXT' cannot be read: it is a folder, not a file\n", false,
         kCantOpenTxt.c_str(), kCantOpenTxt + " (it is a folder, not a file;", 1},
        {"TxtDanglingLink", "SETUP.TXT", LinkTo("nowhere.txt"),
         "Setup: 'SETUP.TXT' cannot be read: it is a symbolic link to nothing\n", false,
         kCantOpenTxt.c_str(), kCantOpenTxt + " (it is a symbolic link to nothing;", 1},
        {"TxtUnreadable", "SETUP.TXT", kUnreadable,
         "Setup: 'SETUP.TXT' cannot be read: permission denied\n", false, kCantOpenTxt.c_str(),
         kCantOpenTxt + " (permission denied;", 1},
        // Read to the limit of 8192 bytes, as any longer file.
        {"TxtSparse64GiB", "SETUP.TXT", kSparse, "", false, nullptr,
         "SETUP.TXT:1: error: a NUL byte: Setup stops reading the file there", 1},
        {"TxtMillionLines", "SETUP.TXT",
         [](const fs::path& at) {
             std::string text;
             for (int i = 0; i < 1000000; ++i) {
                 text += "Text " + std::to_string(i) + "\r\n";
             }
             WriteWholeFile(at, text);
         },
         "", false, nullptr, "bytes: Setup reads only the first 8192 and ignores the rest", 1},
        {"IniDanglingLink", "SETUP.INI", LinkTo("nowhere.ini"),
         "Setup: 'SETUP.INI' cannot be read: it is a symbolic link to nothing\n", false,
         "Can't open SETUP.INI. Using default values....",
         "Can't open SETUP.INI. Using default values.... (it is a symbolic link to nothing;", 1},
    };
}

class SmallFilesTest : public InstallRunTest, public testing::WithParamInterface<SmallFileCase> {};

// stderr without the line that names the installation log.
std::string WithoutLogLine(const std::string& told) {
    std::istringstream lines(told);
    std::string kept;
    for (std::string line; std::getline(lines, line);) {
        if (!line.starts_with("Setup: the installation log is ")) {
            kept += line + "\n";
        }
    }
    return kept;
}

TEST_P(SmallFilesTest, SetupAndCheckAgree) {
    const SmallFileCase& c = GetParam();
    if (std::string(c.name).ends_with("Unreadable") && !RunsUnprivileged()) {
        GTEST_SKIP() << kNeedsUnprivileged;
    }
    if (kLimitAddressSpace && access("/usr/bin/prlimit", X_OK) != 0) {
        GTEST_SKIP() << "prlimit (util-linux) is not installed";
    }
    WriteSettings(InstallSettings("C:\\Book"));
    WriteTexts(InstallTexts());
    WriteSource("a.txt", kA);
    fs::remove(m_start / c.file);
    c.make(m_start / c.file);

    std::string checked;
    const int checkStatus = RunCheck(m_start, checked);
    EXPECT_EQ(checkStatus, c.checkStatus) << checked;
    EXPECT_NE(checked.find(c.checkSays), std::string::npos) << checked;

    LimitAddressSpace();
    const bool manifest = std::string(c.file) == "SETUP.SUM";
    testing::internal::CaptureStderr();
    const int status = Run([&](Robot& robot) {
        if (c.startupBox != nullptr) {
            EXPECT_EQ(robot.WaitForMessageBox().text, c.startupBox);
            robot.AnswerMessageBox(win::IDOK);
        }
        if (!manifest) {
            robot.Press(robot.WaitForDialog(IDD_WELCOME), win::IDOK);
            robot.Press(robot.WaitForDialog(IDD_DESTINATION), win::IDCANCEL);
            robot.Press(robot.WaitForDialog(IDD_CANCEL_CONFIRM), win::IDOK);
            return;
        }
        StartInstallation(robot);
        if (c.bFinished) {
            robot.Press(robot.WaitForDialog(IDD_FINISHED), win::IDOK);
        } else {
            EXPECT_EQ(robot.WaitForMessageBox().text, "Text 26");
            robot.AnswerMessageBox(win::IDOK);
        }
    });
    const std::string told = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 1);
    if (c.setupSays.empty()) {
        // Qt's own lines may be there, and the log's path, which every run that copies tells.
        EXPECT_EQ(WithoutLogLine(told).find("Setup: "), std::string::npos) << told;
    } else {
        EXPECT_NE(told.find(c.setupSays), std::string::npos) << told;
    }
    if (manifest) {
        EXPECT_EQ(fs::exists(m_home / "Book/a.txt"), c.bFinished || c.bListedFileInstalled);
    }
}

INSTANTIATE_TEST_SUITE_P(Entries, SmallFilesTest, testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
