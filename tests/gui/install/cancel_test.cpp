// Cancelling from the progress dialog while the copy runs. The copy is held at a named pipe
// in the source tree until the robot writes to it, so that the user's answer lands at a known
// point of the copy. The delivery is a compressed one: the expansion reads its source as a
// stream (a file not in SZDD form is copied as it is), where the plain copy takes regular
// files only.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "install_run.h"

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
        WriteSource("B/y.txt", "y");
        ASSERT_EQ(mkfifo((m_start / "Code/B/held").c_str(), 0644), 0);
        WriteSource("c.txt", "c");
        WriteSource("D/w.txt", "w");
    }

    // Waits until the copy reads the pipe, then lets it go on.
    void ReleaseHeldFile() const {
        int fd = -1;
        for (int i = 0; i < 500 && fd < 0; ++i) {
            fd = open((m_start / "Code/B/held").c_str(), O_WRONLY | O_NONBLOCK);
            if (fd < 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        }
        ASSERT_GE(fd, 0) << "the copy never read the held file";
        ASSERT_EQ(write(fd, "held", 4), 4);
        close(fd);
    }

    // The confirmation, asked while the copy is held inside folder B.
    static win::HWND PressCancelWhileHeld(Robot& robot) {
        StartInstallation(robot);
        const win::HWND progress = robot.WaitForDialog(108);
        for (int i = 0; i < 1000 && robot.Text(progress, 1007) != "held"; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_EQ(robot.Text(progress, 1007), "held");
        robot.Press(progress, win::IDCANCEL);
        return robot.WaitForDialog(102);
    }

    bool ShortcutMade() const { return fs::is_symlink(m_home / "Desktop/Book Files.Lnk"); }
};

TEST_F(CancelRunTest, ConfirmedCancelStopsTheCopyAndEndsWithTheCancelledDialog) {
    const int status = Run([&](Robot& robot) {
        robot.Press(PressCancelWhileHeld(robot), win::IDOK);
        robot.WaitForDialogGone(102);
        ReleaseHeldFile();
        const win::HWND cancelled = robot.WaitForDialog(111);
        EXPECT_EQ(robot.Caption(cancelled), "Text 24");
        EXPECT_EQ(robot.Text(cancelled, 1000), "Text 25");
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
        robot.WaitForDialogGone(102);
        ReleaseHeldFile();
        const win::HWND finished = robot.WaitForDialog(104);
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
