// The progress dialog's bar moves by bytes of the source tree: measured first, in the copy's
// order, without the folders whose names begin with a dot; a file kept counts as done; only
// the end of the copy shows the end of the bar. The overwrite questions hold the copy still
// where the bar can be read.
#include "core/resource_ids.h"
#include "install_run.h"

namespace {

class ProgressRunTest : public InstallRunTest {};

TEST_F(ProgressRunTest, TheBarMovesByBytesAndShowsTheEndOnlyWhenTheCopyIsDone) {
    WriteSettings(InstallSettings("C:\\Book"));
    WriteTexts(InstallTexts());
    // 10000 bytes in all, in search order: a, b, sub\c, z (empty). The dot folder is not
    // copied and not counted.
    WriteSource("a.txt", std::string(1000, 'a'));
    WriteSource("b.txt", std::string(3000, 'b'));
    WriteSource("sub/c.txt", std::string(6000, 'c'));
    WriteSource("z.txt", "");
    WriteSource(".cache/big.bin", std::string(50000, 'x'));
    for (const char* name : {"a.txt", "b.txt", "sub/c.txt", "z.txt"}) {
        WriteHome(std::string("Book/") + name, "old");
    }
    const int status = Run([&](Robot& robot) {
        StartInstallation(robot);
        const win::HWND progress = robot.WaitForDialog(IDD_PROGRESS);
        EXPECT_EQ(robot.Kind(progress, IDC_PROGRESS_BAR), win::ControlKind::ProgressBar);
        win::HWND question = nullptr;
        // At each question the bar shows the files before it; a, kept, counts as done too.
        const struct {
            const char* name;
            int position;
            int answer;
        } steps[] = {{"a.txt", 0, win::IDCANCEL},
                     {"b.txt", 100, win::IDOK},
                     {"c.txt", 400, win::IDOK},
                     {"z.txt", 999, win::IDOK}};  // every byte is done, the copy is not
        for (const auto& step : steps) {
            question = NextQuestion(robot, question);
            EXPECT_EQ(robot.Text(progress, IDC_PROGRESS_FILE_NAME), step.name);
            const Robot::BarPosition bar = robot.ProgressOf(progress, IDC_PROGRESS_BAR);
            EXPECT_EQ(bar.value, step.position) << step.name;
            EXPECT_EQ(bar.minimum, 0);
            EXPECT_EQ(bar.maximum, 1000);
            robot.Press(question, step.answer);
        }
        robot.Press(robot.WaitForDialog(IDD_FINISHED), win::IDOK);
    });
    EXPECT_EQ(status, 1);
    EXPECT_EQ(ReadHome("Book/a.txt"), "old");
    EXPECT_EQ(ReadHome("Book/sub/c.txt").size(), 6000u);
}

// Without SETUP.TXT the configuration counts as missing: the templates' texts stay, the source
// is Code, and the bar moves all the same.
TEST_F(ProgressRunTest, TheBarMovesWithoutTheConfiguration) {
    WriteSettings(InstallSettings("C:\\Book"));
    WriteSource("a.txt", std::string(2500, 'a'));
    WriteSource("b.txt", std::string(7500, 'b'));
    WriteHome("Book/b.txt", "old");
    const int status = Run([&](Robot& robot) {
        robot.WaitForMessageBox();  // SETUP.TXT is missing
        robot.AnswerMessageBox();
        StartInstallation(robot);
        const win::HWND progress = robot.WaitForDialog(IDD_PROGRESS);
        const win::HWND question = robot.WaitForDialog(IDD_OVERWRITE);
        EXPECT_EQ(robot.Text(progress, IDC_TEXT), "Setup is installing");
        EXPECT_EQ(robot.Text(progress, IDC_PROGRESS_FILE_NAME), "b.txt");
        EXPECT_EQ(robot.ProgressOf(progress, IDC_PROGRESS_BAR).value, 250);
        robot.Press(question, win::IDOK);
        robot.Press(robot.WaitForDialog(IDD_FINISHED), win::IDOK);
    });
    EXPECT_EQ(status, 1);
    EXPECT_EQ(ReadHome("Book/b.txt").size(), 7500u);
}

}  // namespace
