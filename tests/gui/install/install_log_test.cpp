// Whole runs and their installation log: the log's lines and totals against the tree, what the
// reader is shown, and standard error naming each failure and, last, the log.
#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/manifest.h"
#include "install_run.h"
#include "platform/kernel/content_hash.h"
#include "tests/support/file_bytes.h"
#include "tests/support/private_mounts.h"
#include "tests/support/refused_calls.h"

namespace fs = std::filesystem;

namespace {

using InstallLogRunTest = InstallRunTest;

// The files were copied but the disk did not take them: the failure message of line 26, not
// the finished dialog; the log and standard error say why.
TEST_F(InstallLogRunTest, ARefusedFinalSyncEndsWithTheFailureMessage) {
    WriteSettings(InstallSettings("C:\\Book"));
    WriteTexts(InstallTexts());
    WriteSource("a.txt", "a");
    // EIO is the error that the log and standard error word below as an input/output error.
    if (!RefuseSyncfs(EIO)) {
        GTEST_SKIP() << "syncfs cannot be made to fail here (seccomp)";
    }
    // The capture starts only after the possible skip, which returns from the test and would leave
    // a capture open.
    testing::internal::CaptureStderr();

    const int status = Run([&](Robot& robot) {
        StartInstallation(robot);
        const win::testing::MessageBoxRecord box = robot.WaitForMessageBox();
        EXPECT_EQ(box.text, "Text 26");
        EXPECT_EQ(box.type, win::MB_OK | win::MB_ICONEXCLAMATION);
        robot.AnswerMessageBox(win::IDOK);
    });
    const std::vector<std::string> err = SetupLines(testing::internal::GetCapturedStderr());

    EXPECT_EQ(status, 1);
    fs::path log;
    const std::vector<std::string> lines = LogLines(&log);
    // The log ends with the failed sync, the outcome and the totals, so the lines are counted from
    // the end; with fewer than three the indexes would run out of range.
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[lines.size() - 3],
              "failed: the final write to disk of C:\\Book: the disk reported an input/output "
              "error");
    EXPECT_EQ(lines[lines.size() - 2], "outcome: failed (the installation is not complete)");
    ASSERT_FALSE(err.empty());
    EXPECT_EQ(err.back(), "Setup: the installation log is " + log.string());
    EXPECT_NE(std::find(err.begin(), err.end(),
                        "Setup: the files in 'C:\\Book' could not all be written to disk: the "
                        "disk reported an input/output error"),
              err.end());
}

// The heading names the delivery as read: its settings, the mode, the seal, the destination.
TEST_F(InstallLogRunTest, TheHeadingSaysWhatIsInstalledFromWhereToWhere) {
    WriteSettings(InstallSettings("C:\\Book"));
    WriteTexts(InstallTexts());
    WriteSource("a.txt", "a");

    const int status = Run([&](Robot& robot) {
        StartInstallation(robot);
        robot.Press(robot.WaitForDialog(IDD_FINISHED), win::IDOK);
    });

    EXPECT_EQ(status, 1);
    // The log writes paths in the Windows form, with the root as drive Z: a start folder /tmp/x is
    // expected as Z:\tmp\x.
    std::string delivery = "Z:" + m_start.string();
    std::replace(delivery.begin(), delivery.end(), '/', '\\');
    std::vector<std::string> lines = LogLines();
    ASSERT_GE(lines.size(), 2u);
    // The rest of this line is not predicted: only its prefix is checked, then the line is removed
    // so that the others can be compared as one block.
    EXPECT_EQ(lines[1].rfind("started: ", 0), 0u) << lines[1];
    lines.erase(lines.begin() + 1);
    // Setting 2 is taken from the same helper that wrote the delivery, while the other settings
    // are spelled out. The order of the lines is part of the check.
    const std::vector<std::string> kHeading = {
        "Setup installation log",
        "delivery: " + delivery,
        "setting 0: Code",
        "setting 1: C:\\Book",
        "setting 2: " + InstallSettings("C:\\Book")[2],
        "setting 3: NULL",
        "setting 4: Book Files",
        "setting 5: 60000",
        "setting 6: UNCOMPRESSED",
        "source folder: Code",
        "mode: uncompressed (each file copied as it is)",
        "seal: no SETUP.SUM: the files are not checked",
        "destination: C:\\Book",
    };
    // The 13 heading lines are followed by at least the outcome and the totals, hence the 2; the
    // check also keeps the slice below in range.
    ASSERT_GE(lines.size(), kHeading.size() + 2);
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + kHeading.size()), kHeading);
    EXPECT_EQ(lines[lines.size() - 2], "outcome: finished");
}

// Declared ahead because the two types need each other: the fixture takes LogRun as its parameter,
// and LogRun's prepare takes the fixture. The using lines in the fixture make the inherited
// helpers public, since the table's lambdas are not members and could not call protected ones.
struct LogRun;

// The table's cases write their delivery through these.
class InstallLogTableTest : public InstallRunTest, public ::testing::WithParamInterface<LogRun> {
  public:
    using InstallRunTest::m_home;
    using InstallRunTest::m_start;
    using InstallRunTest::Write;
    using InstallRunTest::WriteCompressedSource;
    using InstallRunTest::WriteHome;
    using InstallRunTest::WriteSettings;
    using InstallRunTest::WriteSource;
};

// One run of the table: the delivery it is given, how the reader answers, and the log's lines
// after its heading (the entries in any order, then the outcome and the totals).
struct LogRun {
    // Also becomes the last part of the test's name, so it must be unique in the table and hold
    // only letters, digits or underscores.
    const char* name;
    // Writes the delivery; a reason when the case cannot be had here.
    std::function<std::string(InstallLogTableTest&)> prepare;
    // Plays the reader: it has to answer each dialog or message box the case brings up, in the
    // order they come.
    std::function<void(Robot&)> answer;
    // Whole log lines, compared after sorting. The word UNREADABLE stands for a line that depends
    // on the user running the test, and the test body fills it in.
    std::vector<std::string> entries;
    std::string outcome;
    std::string totals;
    std::vector<std::string> stderrHas = {};  // Setup's lines that must be on standard error
};

// GoogleTest finds this overload by the argument's type and prints the name instead of the bytes
// of the struct.
void PrintTo(const LogRun& run, std::ostream* os) {
    *os << run.name;
}

// These two must stay above kRuns: objects of one source file are initialized in the order of
// their definitions, and the table reads both while it is built.
const std::string kB = Sample('b');
const std::string kSizeB = std::to_string(kB.size());

// The reader's part in a run without questions or failures: a message box instead of the finished
// dialog would make the wait for that dialog fail.
void EndsFinished(Robot& robot) {
    StartInstallation(robot);
    robot.Press(robot.WaitForDialog(IDD_FINISHED), win::IDOK);
}

// The reader's part in a run that ends badly: Text 26 is the marked text at index 26 of SETUP.TXT,
// and OK on its box is the last answer given.
void EndsFailed(Robot& robot) {
    StartInstallation(robot);
    EXPECT_EQ(robot.WaitForMessageBox().text, "Text 26");
    robot.AnswerMessageBox(win::IDOK);
}

// Builds the log's last line, with the singular for one folder or one byte. Totals(1, 0, 0, 1, 0,
// 0, 0, 0, 1) ends in "0 given up; 0 folders, 1 byte written". The count given up is fixed at 0,
// as no case in the table expects another.
std::string Totals(int copied, int replaced, int kept, int refused, int failed, int outside,
                   int leftBehind, int folders, std::size_t bytes) {
    return "totals: " + std::to_string(copied) + " copied, " + std::to_string(replaced) +
           " replaced, " + std::to_string(kept) + " kept, " + std::to_string(refused) +
           " refused, " + std::to_string(failed) + " failed, " + std::to_string(outside) +
           " links outside, " + std::to_string(leftBehind) + " left behind, 0 given up; " +
           std::to_string(folders) + (folders == 1 ? " folder, " : " folders, ") +
           std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes") + " written";
}

// A file whose every read fails (the reading process's own memory at offset 0, bound over it in
// a mount namespace of this process), since root reads any file whatever its mode.
std::string MakeUnreadable(const fs::path& file) {
    // For an ordinary user it is enough to take the permissions away, and no mount is needed.
    if (geteuid() != 0) {
        fs::permissions(file, fs::perms::none);
        return "";
    }
    // The namespace has to be entered before the bind, or the mount would land in the tree that
    // other processes see.
    if (!EnterPrivateMounts() ||
        mount("/proc/self/mem", file.c_str(), nullptr, MS_BIND, nullptr) != 0) {
        return "no private mount namespace here";
    }
    return "";
}

// Each row's totals have to agree with its entries. In Plain, two copied lines, one folder and one
// line left behind give 2 copied, 1 left behind and 1 folder, and the bytes are 1 plus the size of
// kB.
const LogRun kRuns[] = {
    {"Plain",
     [](InstallLogTableTest& t) {
         t.WriteSettings(InstallSettings("C:\\Book"));
         t.WriteSource("a.txt", "a");
         t.WriteSource("Sub/b.txt", kB);
         // The dot folder is logged once as a whole: its config file gets no line of its own and
         // adds nothing to the totals.
         t.WriteSource(".git/config", "not installed");
         return std::string();
     },
     EndsFinished,
     {"copied: a.txt -> C:\\Book\\a.txt, 1 byte",
      "copied: Sub\\b.txt -> C:\\Book\\Sub\\b.txt, " + kSizeB + " bytes",
      "folder: Sub\\ -> C:\\Book\\Sub", "left behind: .git\\: its name starts with a dot"},
     "outcome: finished",
     Totals(2, 0, 0, 0, 0, 0, 1, 1, 1 + kB.size())},
    {"Compressed",
     [](InstallLogTableTest& t) {
         t.WriteSettings(InstallSettings("C:\\Book", "NULL", "COMPRESSED"));
         // The log gives the size of the expanded file, so the expected number is that of kB and
         // not of the compressed source.
         t.WriteCompressedSource("b.txt", kB);
         return std::string();
     },
     EndsFinished,
     {"copied: b.txt -> C:\\Book\\b.txt, " + kSizeB + " bytes"},
     "outcome: finished",
     Totals(1, 0, 0, 0, 0, 0, 0, 0, kB.size())},
    {"SealedWithADamagedFile",
     [](InstallLogTableTest& t) {
         t.WriteSettings(InstallSettings("C:\\Book"));
         t.WriteSource("a.txt", "a");
         t.WriteSource("b.txt", kB);
         // The entry for b.txt has the right size but the hash of another sample of the same
         // length, so only the comparison of the contents can refuse it. The entry for a.txt is
         // right, and that file is still installed.
         t.Write("SETUP.SUM", FormatManifest({{"a.txt", 1, win::HashOf("a"), 0},
                                              {"b.txt", kB.size(), win::HashOf(Sample('c')), 0}}));
         return std::string();
     },
     EndsFailed,
     {"copied: a.txt -> C:\\Book\\a.txt, 1 byte",
      "refused by SETUP.SUM: b.txt: its bytes differ from SETUP.SUM (damaged or cut short)"},
     "outcome: failed (the installation is not complete)",
     Totals(1, 0, 0, 1, 0, 0, 0, 0, 1),
     {"Setup: 'Code/b.txt' was not installed: its bytes differ from SETUP.SUM (damaged or cut "
      "short)"}},
    {"FullDisk",
     [](InstallLogTableTest& t) {
         t.WriteSettings(InstallSettings("C:\\Book"));
         t.WriteSource("a.txt", "a");
         // In a folder of its own, which the copy makes only once a.txt is written, so that
         // the writers do not fill the disk while a.txt is still being written.
         t.WriteSource("Big/big.bin", std::string(1 << 20, 'x'));
         // The folder must exist before a file system can be mounted on it.
         fs::create_directories(t.m_home / "Book");
         if (geteuid() != 0) {
             return std::string("a small tmpfs needs root");
         }
         // The destination gets 256 KiB: a.txt fits, the 1 MiB of big.bin cannot. The folder Big
         // is still made and counted, while the bytes of the failed file are not, which leaves 1
         // byte in the totals.
         if (!EnterPrivateMounts() ||
             mount("tmpfs", (t.m_home / "Book").c_str(), "tmpfs", 0, "size=256k") != 0) {
             return std::string("no tmpfs could be mounted here");
         }
         return std::string();
     },
     EndsFailed,
     {"copied: a.txt -> C:\\Book\\a.txt, 1 byte", "folder: Big\\ -> C:\\Book\\Big",
      "failed: Big\\big.bin -> C:\\Book\\Big\\big.bin: cannot be copied: the disk is full"},
     "outcome: failed (the installation is not complete)",
     Totals(1, 0, 0, 0, 1, 0, 0, 1, 1),
     {"Setup: failed: Big\\big.bin -> C:\\Book\\Big\\big.bin: cannot be copied: the disk is "
      "full"}},
    {"KeptByTheReader",
     [](InstallLogTableTest& t) {
         t.WriteSettings(InstallSettings("C:\\Book"));
         t.WriteSource("a.txt", "a");
         // A file already at the destination is what brings up the overwrite question.
         t.WriteHome("Book/a.txt", "the reader's own");
         return std::string();
     },
     [](Robot& robot) {
         StartInstallation(robot);
         // Cancel keeps the reader's file and is no failure: the finished dialog still follows,
         // and nothing is counted as written.
         robot.Press(robot.WaitForDialog(IDD_OVERWRITE), win::IDCANCEL);
         robot.Press(robot.WaitForDialog(IDD_FINISHED), win::IDOK);
     },
     {"kept: a.txt: the reader kept the existing C:\\Book\\a.txt"},
     "outcome: finished",
     Totals(0, 0, 1, 0, 0, 0, 0, 0, 0)},
    {"ReplacedByTheReader",
     [](InstallLogTableTest& t) {
         t.WriteSettings(InstallSettings("C:\\Book"));
         t.WriteSource("a.txt", "a");
         t.WriteHome("Book/a.txt", "the reader's own");
         return std::string();
     },
     [](Robot& robot) {
         StartInstallation(robot);
         // OK lets the file be overwritten, which the log counts as replaced and not as copied.
         robot.Press(robot.WaitForDialog(IDD_OVERWRITE), win::IDOK);
         robot.Press(robot.WaitForDialog(IDD_FINISHED), win::IDOK);
     },
     {"replaced: a.txt -> C:\\Book\\a.txt, 1 byte"},
     "outcome: finished",
     Totals(0, 1, 0, 0, 0, 0, 0, 0, 1)},
    {"UnreadableFile",
     [](InstallLogTableTest& t) {
         t.WriteSettings(InstallSettings("C:\\Book"));
         t.WriteSource("a.txt", "a");
         t.WriteSource("b.txt", "b");
         // The file has to be written before it is made unreadable; a reason returned here skips
         // the case.
         return MakeUnreadable(t.m_start / "Code/b.txt");
     },
     EndsFailed,
     {"copied: a.txt -> C:\\Book\\a.txt, 1 byte", "UNREADABLE"},
     "outcome: failed (the installation is not complete)",
     Totals(1, 0, 0, 0, 1, 0, 0, 0, 1)},
    {"LinkLeadingOutside",
     [](InstallLogTableTest& t) {
         t.WriteSettings(InstallSettings("C:\\Book"));
         t.WriteSource("a.txt", "a");
         // The target really exists beside the start folder, so the link is not dangling and is
         // turned down only for where it leads.
         WriteWholeFile(t.m_start.parent_path() / "outside.txt", "not the book's");
         fs::create_symlink(t.m_start.parent_path() / "outside.txt", t.m_start / "Code/out.txt");
         return std::string();
     },
     EndsFailed,
     {"copied: a.txt -> C:\\Book\\a.txt, 1 byte",
      "not copied: out.txt: a link that leads outside the delivery"},
     "outcome: failed (the installation is not complete)",
     Totals(1, 0, 0, 0, 0, 1, 0, 0, 1),
     {"Setup: 'Code/out.txt' was not copied: it is a link that leads outside the folder that "
      "holds SETUP.INI"}},
};

// Runs one row of the table, then checks the log's end, its entries, the files on disk and
// standard error, in that order. The texts are written here because they are the same for each
// row; the settings and the source come from prepare.
TEST_P(InstallLogTableTest, TheLogTellsWhatBecameOfEachEntry) {
    const LogRun& run = GetParam();
    WriteTexts(InstallTexts());
    // Has to come before the capture of standard error, since a skip leaves the test at once.
    const std::string missing = run.prepare(*this);
    if (!missing.empty()) {
        GTEST_SKIP() << missing;
    }
    testing::internal::CaptureStderr();
    const int status = Run(run.answer);
    const std::vector<std::string> err = SetupLines(testing::internal::GetCapturedStderr());
    EXPECT_EQ(status, 1);

    fs::path path;
    // Called for the path alone, which the last line of standard error must name; LogBody reads
    // the lines again without the heading.
    LogLines(&path);
    std::vector<std::string> body = LogBody();
    // The last two lines are the outcome and the totals. They are checked by position and then cut
    // off, so that only the entries remain.
    ASSERT_GE(body.size(), 2u);
    EXPECT_EQ(body[body.size() - 2], run.outcome);
    EXPECT_EQ(body.back(), run.totals);
    body.resize(body.size() - 2);
    // A copy, because the table is const and the placeholder line has to be replaced.
    std::vector<std::string> expected = run.entries;
    for (std::string& line : expected) {
        if (line == "UNREADABLE") {
            // Root opens it and its read fails; another user is refused the open.
            line = geteuid() == 0 ? "failed: b.txt -> C:\\Book\\b.txt: cannot be copied: it cannot "
                                    "be read or expanded whole (damaged or cut short)"
                                  : "failed: b.txt -> C:\\Book\\b.txt: cannot be read: access is "
                                    "denied";
        }
    }
    // Sorting takes the order out of the comparison, yet a missing, extra or doubled line still
    // shows.
    std::sort(body.begin(), body.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(body, expected);

    // Against the tree: what the log says was written is there, and nothing else is.
    std::vector<std::string> written;
    // Takes name and size back out of a line: "copied: Sub\b.txt -> C:\Book\Sub\b.txt, 5445 bytes"
    // gives Sub/b.txt, once its backslash is turned, and "5445 bytes", which must match the size
    // on disk.
    for (const std::string& line : body) {
        for (const char* kind : {"copied: ", "replaced: "}) {
            if (line.rfind(kind, 0) == 0) {
                const std::string name = line.substr(std::string(kind).size(),
                                                     line.find(" -> ") - std::string(kind).size());
                std::string relative = name;
                std::replace(relative.begin(), relative.end(), '\\', '/');
                written.push_back(relative);
                const std::string size = line.substr(line.rfind(", ") + 2);
                EXPECT_EQ(std::to_string(fs::file_size(m_home / "Book" / relative)) +
                              (size.starts_with("1 ") ? " byte" : " bytes"),
                          size)
                    << line;
            }
        }
    }
    // Takes the name from after the first ": " up to the next space or colon, so "refused by
    // SETUP.SUM: b.txt: its bytes differ" gives b.txt. Such names in the table must therefore hold
    // neither character. The status is that of the entry itself, so even a dangling link left at
    // the destination would count as present.
    for (const std::string& line : body) {
        if (line.rfind("failed: ", 0) == 0 || line.rfind("refused", 0) == 0 ||
            line.rfind("not copied: ", 0) == 0) {
            const std::size_t start = line.find(": ") + 2;
            const std::string name = line.substr(start, line.find_first_of(" :", start) - start);
            EXPECT_FALSE(fs::exists(fs::symlink_status(m_home / "Book" / name))) << line;
        }
    }

    // Stops here when Setup wrote nothing, because back() on an empty list is undefined.
    ASSERT_FALSE(err.empty());
    EXPECT_EQ(err.back(), "Setup: the installation log is " + path.string());
    for (const std::string& line : run.stderrHas) {
        EXPECT_NE(std::find(err.begin(), err.end(), line), err.end()) << line;
    }
}

INSTANTIATE_TEST_SUITE_P(Runs, InstallLogTableTest, ::testing::ValuesIn(kRuns),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
