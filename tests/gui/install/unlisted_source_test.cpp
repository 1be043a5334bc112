// A source subfolder that can be entered but not listed (mode 0311): the rest is copied and the
// run ends with the failure message, never the finished dialog. Run as an unprivileged user
// (tests/support/run_unprivileged.cpp), so that permission bits count.
#include <sys/stat.h>

#include <filesystem>

#include "install_run.h"
#include "tests/support/run_unprivileged.h"

namespace fs = std::filesystem;

namespace {

TEST_F(InstallRunTest, UnlistedSourceFolderEndsWithTheFailureMessage) {
    if (!RunsUnprivileged()) {
        GTEST_SKIP() << kNeedsUnprivileged;
    }
    WriteSettings(InstallSettings("C:\\Book"));
    WriteTexts(InstallTexts());
    WriteSource("b.txt", "b");
    WriteSource("Unlisted/a.txt", "a");
    ASSERT_EQ(chmod((m_start / "Code/Unlisted").c_str(), 0311), 0);

    const int status = Run([&](Robot& robot) {
        StartInstallation(robot);
        EXPECT_EQ(robot.WaitForMessageBox().text, "Text 26");
        robot.AnswerMessageBox(win::IDOK);
    });
    chmod((m_start / "Code/Unlisted").c_str(), 0755);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(ReadHome("Book/b.txt"), "b");
    EXPECT_FALSE(fs::exists(m_home / "Book/Unlisted/a.txt"));
}

}  // namespace
