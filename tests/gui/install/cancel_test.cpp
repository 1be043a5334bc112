// Cancelling from the progress dialog while the copy runs. The copy is held inside folder B,
// a folder served through FUSE (hold_fs.py) whose file "held" cannot be read until the robot
// lets it, so that the user's answer lands at a known point of the copy. Without FUSE the
// cases skip.
#include <signal.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "install_run.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

class CancelRunTest : public InstallRunTest {
  protected:
    void SetUp() override {
        InstallRunTest::SetUp();
        fs::create_directories(m_home / "Desktop");
        WriteSettings(InstallSettings("C:\\Book", "Desktop", "COMPRESSED"));
        WriteTexts(InstallTexts());
        WriteSource("a.txt", "a");
        WriteSource("c.txt", "c");
        WriteSource("D/w.txt", "w");
        fs::create_directories(m_start / "Code/B");
        MountHoldingFolder();
    }

    void TearDown() override {
        if (m_server > 0) {
            std::ofstream(m_release.string()).flush();  // no read stays held
            umount2((m_start / "Code/B").c_str(), MNT_DETACH);
            kill(m_server, SIGTERM);
            waitpid(m_server, nullptr, 0);
        }
        InstallRunTest::TearDown();
    }

    // What the holding folder needs of this machine, or empty: /dev/fuse, and the module that
    // hold_fs.py imports.
    static std::string MissingForFuse() {
        if (access("/dev/fuse", R_OK | W_OK) != 0) {
            return "/dev/fuse is not usable here";
        }
        const int status = std::system(
            "/usr/bin/python3 -c 'try: from fusepy import FUSE\n"
            "except ImportError: from fuse import FUSE' >/dev/null 2>&1");
        if (status != 0) {
            return "python3 cannot import fusepy (python3-fusepy)";
        }
        return "";
    }

    // Folder B holds "held" and "y.txt", in that order of the search.
    void MountHoldingFolder() {
        const std::string missing = MissingForFuse();
        if (!missing.empty()) {
            GTEST_SKIP() << "no FUSE mount here: " << missing;
        }
        const char* source = std::getenv("SETUP_SOURCE_DIR");
        ASSERT_NE(source, nullptr);
        const std::string script = std::string(source) + "/tests/gui/install/hold_fs.py";
        m_release = m_start.parent_path() / "release";
        m_marker = m_start.parent_path() / "reading";
        std::string mountPoint = (m_start / "Code/B").string();
        std::string release = m_release.string();
        std::string marker = m_marker.string();
        std::string python = "/usr/bin/python3";
        std::string scriptArg = script;
        char* argv[] = {python.data(),  scriptArg.data(), mountPoint.data(),
                        release.data(), marker.data(),    nullptr};
        if (posix_spawn(&m_server, python.c_str(), nullptr, nullptr, argv, environ) != 0) {
            m_server = 0;
            FAIL() << "cannot start " << script;
        }
        for (int i = 0; i < 500; ++i) {
            if (fs::exists(m_start / "Code/B/held")) {
                return;
            }
            int status = 0;
            if (waitpid(m_server, &status, WNOHANG) == m_server) {
                m_server = 0;  // FUSE and the module are there: an early end is the script's fault
                FAIL() << "hold_fs.py ended before the folder was mounted (wait status " << status
                       << ")";
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        FAIL() << "the holding folder did not appear within 5 s";
    }

    // Waits until the copy reads the held file, then lets it go on.
    void ReleaseHeldFile() const {
        for (int i = 0; i < 500 && !fs::exists(m_marker); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ASSERT_TRUE(fs::exists(m_marker)) << "the copy never read the held file";
        std::ofstream(m_release.string()).flush();
    }

    // The confirmation, asked while the copy is held inside folder B.
    static win::HWND PressCancelWhileHeld(Robot& robot) {
        StartInstallation(robot);
        const win::HWND progress = robot.WaitForDialog(IDD_PROGRESS);
        for (int i = 0; i < 1000 && robot.Text(progress, IDC_PROGRESS_FILE_NAME) != "held"; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_EQ(robot.Text(progress, IDC_PROGRESS_FILE_NAME), "held");
        robot.Press(progress, win::IDCANCEL);
        return robot.WaitForDialog(IDD_CANCEL_CONFIRM);
    }

    bool ShortcutMade() const { return fs::is_symlink(m_home / "Desktop/Book Files.Lnk"); }

    pid_t m_server = 0;
    fs::path m_release;
    fs::path m_marker;
};

TEST_F(CancelRunTest, ConfirmedCancelStopsTheCopyAndEndsWithTheCancelledDialog) {
    const int status = Run([&](Robot& robot) {
        robot.Press(PressCancelWhileHeld(robot), win::IDOK);
        robot.WaitForDialogGone(IDD_CANCEL_CONFIRM);
        ReleaseHeldFile();
        const win::HWND cancelled = robot.WaitForDialog(IDD_CANCELLED);
        EXPECT_EQ(robot.Caption(cancelled), "Text 24");
        EXPECT_EQ(robot.Text(cancelled, IDC_TEXT), "Text 25");
        EXPECT_EQ(robot.Text(cancelled, win::IDOK), "Text 0");
        EXPECT_FALSE(ShortcutMade());
        robot.Press(cancelled, win::IDOK);
    });
    EXPECT_EQ(status, 1);
    EXPECT_EQ(ReadHome("Book/a.txt"), "a");
    EXPECT_EQ(ReadHome("Book/B/held"), "held");  // the file at hand is finished first
    // Nothing more at any level: not in B, nor after B.
    EXPECT_FALSE(fs::exists(m_home / "Book/B/y.txt"));
    EXPECT_FALSE(fs::exists(m_home / "Book/c.txt"));
    EXPECT_FALSE(fs::exists(m_home / "Book/D"));
    EXPECT_FALSE(ShortcutMade());
}

TEST_F(CancelRunTest, CancelAnsweredNoNeverStopsTheCopy) {
    const int status = Run([&](Robot& robot) {
        robot.Press(PressCancelWhileHeld(robot), win::IDCANCEL);
        robot.WaitForDialogGone(IDD_CANCEL_CONFIRM);
        ReleaseHeldFile();
        const win::HWND finished = robot.WaitForDialog(IDD_FINISHED);
        EXPECT_TRUE(ShortcutMade());
        robot.Press(finished, win::IDOK);
    });
    EXPECT_EQ(status, 1);
    EXPECT_EQ(ReadHome("Book/a.txt"), "a");
    EXPECT_EQ(ReadHome("Book/B/held"), "held");
    EXPECT_EQ(ReadHome("Book/B/y.txt"), "y");
    EXPECT_EQ(ReadHome("Book/c.txt"), "c");
    EXPECT_EQ(ReadHome("Book/D/w.txt"), "w");
}

}  // namespace
