// Whole runs and their installation log: the log's lines against the tree, what the reader is
// shown, and standard error's last line naming the log.
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <stddef.h>
#include <sys/prctl.h>
#include <sys/syscall.h>

#include <cerrno>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "install_run.h"
#include "tests/support/file_bytes.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// Setup's own lines on standard error, without the offscreen platform's notices about windows.
std::vector<std::string> SetupLines(const std::string& text) {
    std::vector<std::string> lines;
    for (const std::string& line : Lines(text)) {
        if (line.rfind("Setup: ", 0) == 0) {
            lines.push_back(line);
        }
    }
    return lines;
}

class InstallLogRunTest : public InstallRunTest {
  protected:
    // The one log of the run, whole, and its path.
    std::vector<std::string> TheLog(fs::path* path = nullptr) const {
        std::vector<fs::path> logs;
        const fs::path folder = m_state / "Setup";
        if (fs::is_directory(folder)) {
            for (const auto& entry : fs::directory_iterator(folder)) {
                logs.push_back(entry.path());
            }
        }
        EXPECT_EQ(logs.size(), 1u);
        if (logs.size() != 1) {
            return {};
        }
        if (path != nullptr) {
            *path = logs[0];
        }
        return Lines(ReadWholeFile(logs[0]));
    }
    // The log's lines after its heading, which ends with the destination.
    std::vector<std::string> Body() const {
        std::vector<std::string> lines = TheLog();
        auto destination = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
            return line.rfind("destination: ", 0) == 0;
        });
        EXPECT_NE(destination, lines.end());
        return destination == lines.end() ? lines
                                          : std::vector<std::string>(destination + 1, lines.end());
    }
};

// syncfs answers EIO from here on in this process and the threads it starts.
bool FailSyncfs() {
    struct sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_syncfs, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EIO),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    struct sock_fprog program = {static_cast<unsigned short>(sizeof filter / sizeof filter[0]),
                                 filter};
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

// The files were copied but the disk did not take them: the failure message of line 26, not
// the finished dialog; the log and standard error say why.
TEST_F(InstallLogRunTest, ARefusedFinalSyncEndsWithTheFailureMessage) {
    WriteSettings(InstallSettings("C:\\Book"));
    WriteTexts(InstallTexts());
    WriteSource("a.txt", "a");
    if (!FailSyncfs()) {
        GTEST_SKIP() << "syncfs cannot be made to fail here (seccomp)";
    }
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
    const std::vector<std::string> lines = TheLog(&log);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[lines.size() - 3],
              "failed: the final write to disk of C:\\Book: the disk reported an input/output "
              "error");
    EXPECT_EQ(lines[lines.size() - 2], "outcome: failed (the installation is not complete)");
    ASSERT_FALSE(err.empty());
    EXPECT_EQ(err.back(), "Setup: the installation log is " + log.string())
        << testing::PrintToString(err);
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
    std::string delivery = "Z:" + m_start.string();
    std::replace(delivery.begin(), delivery.end(), '/', '\\');
    std::vector<std::string> lines = TheLog();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[1].rfind("started: ", 0), 0u) << lines[1];
    lines.erase(lines.begin() + 1);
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
    ASSERT_GE(lines.size(), kHeading.size() + 2);
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + kHeading.size()), kHeading);
    EXPECT_EQ(lines[lines.size() - 2], "outcome: finished");
}

}  // namespace
