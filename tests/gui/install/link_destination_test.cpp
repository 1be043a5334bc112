// A destination whose path leads through a link planted beforehand: another user's link ends
// the run with the destination's message and a line on stderr, nothing written where it
// leads; the reader's own link is followed.
#include <unistd.h>

#include <filesystem>

#include "install_run.h"

namespace fs = std::filesystem;

namespace {

// Runs one installation twice, once per bool parameter, into C:\Shared\Book, where Shared is a
// link to Elsewhere. With true the link is handed to another user and the run must stop at a
// message box; with false it stays with the user who runs the test and the copy must reach the
// finished dialog. The exit status is 1 either way, so the folder's contents and stderr tell the
// two apart.
class LinkDestinationTest : public InstallRunTest, public ::testing::WithParamInterface<bool> {};

TEST_P(LinkDestinationTest, OnlyTheReadersOwnOrRootsLinkIsFollowed) {
    const bool anotherUsers = GetParam();
    if (anotherUsers && geteuid() != 0) {
        GTEST_SKIP() << "giving a link to another user needs root";
    }
    fs::create_directories(m_home / "Elsewhere");
    fs::create_symlink(m_home / "Elsewhere", m_home / "Shared");
    if (anotherUsers) {
        // lchown changes the link itself; chown would follow it and give away Elsewhere, leaving
        // the link's owner as it was.
        ASSERT_EQ(lchown((m_home / "Shared").c_str(), 65534, 65534), 0);
    }
    WriteSettings(InstallSettings("C:\\Shared\\Book"));
    WriteTexts(InstallTexts());
    WriteSource("a.txt", "new");

    testing::internal::CaptureStderr();
    const int status = Run([&](Robot& robot) {
        StartInstallation(robot);
        if (!anotherUsers) {
            robot.Press(robot.WaitForDialog(IDD_FINISHED), win::IDOK);
            return;
        }
        const win::testing::MessageBoxRecord box = robot.WaitForMessageBox();
        EXPECT_EQ(box.text,
                  "Setup can't create the destination folder 'C:\\Shared\\Book' or "
                  "can't write to it, so it's exiting.");
        robot.AnswerMessageBox(win::IDOK);
    });
    const std::string told = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 1);
    if (anotherUsers) {
        EXPECT_TRUE(fs::is_empty(m_home / "Elsewhere"));
        EXPECT_NE(told.find("Setup: the destination 'C:\\Shared\\Book' was not used: '" +
                            (m_home / "Shared").string() + "' is a link of another user"),
                  std::string::npos)
            << told;
    } else {
        // Read by way of Elsewhere, not Shared, so the file is shown to lie where the link leads.
        EXPECT_EQ(ReadHome("Elsewhere/Book/a.txt"), "new");
    }
}

INSTANTIATE_TEST_SUITE_P(Owners, LinkDestinationTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "AnotherUsers" : "Own"; });

}  // namespace
