// The overwrite question in whole runs: its texts, and what each answer does.
#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>

#include "install_run.h"

namespace fs = std::filesystem;

namespace {

// Drives whole installations over files that already exist and checks the overwrite question from
// both sides: what the dialog shows, and what the destination holds afterwards. Each case sets up
// the delivery and the home first, answers from the robot's callback, and reads the installed
// files once Run has returned. WriteExistingTarget and SetWriteTime fix the sizes and write times,
// so that the expected texts can be spelled out exactly. The exit status is 1 whatever was
// answered, so the files' bytes have to tell a kept file from a replaced one.
void SetWriteTime(const fs::path& path, long seconds) {
    const struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

class OverwriteRunTest : public InstallRunTest {
  protected:
    // A new a.txt of 1536 bytes from 3 April 1996, 14:05:09, over one of 998400 bytes from
    // 1 January 2000, midnight (the run's time zone is UTC).
    void WriteExistingTarget() const {
        WriteSource("a.txt", std::string(1536, 'n'));
        // The time is set after the bytes, because writing a file moves its write time to now.
        SetWriteTime(m_start / "Code/a.txt", 828540309);
        WriteHome("Book/a.txt", std::string(998400, 'o'));
        SetWriteTime(m_home / "Book/a.txt", 946684800);
    }
};

TEST_F(OverwriteRunTest, QuestionShowsTheNameSizesAndDatesAndEscapeKeepsTheFile) {
    WriteSettings(InstallSettings("C:\\Book\\"));
    WriteTexts(InstallTexts());
    WriteExistingTarget();
    const int status = Run([&](Robot& robot) {
        StartInstallation(robot);
        const win::HWND question = robot.WaitForDialog(IDD_OVERWRITE);
        EXPECT_EQ(robot.Caption(question), "Text 17");
        EXPECT_EQ(robot.Text(question, IDC_TEXT), QuestionText("a.txt"));
        // Under line 19 (replace the existing file) the file already there, under line 21
        // (with this one) the file about to be copied.
        EXPECT_EQ(robot.Text(question, IDC_OVERWRITE_EXISTING), "Text 19");
        // 998400 / 1024 is exactly 975; further down, 1536 / 1024 is 1.5 and shows as 2 KB, so the
        // part of a kilobyte isn't cut off.
        EXPECT_EQ(robot.Text(question, IDC_OVERWRITE_EXISTING_SIZE), "975 KB");
        EXPECT_EQ(robot.Text(question, IDC_OVERWRITE_EXISTING_DATE),
                  "modified on Saturday,  January 1, 2000,  12:00:00  AM");
        EXPECT_EQ(robot.Text(question, IDC_OVERWRITE_WITH), "Text 21");
        EXPECT_EQ(robot.Text(question, IDC_OVERWRITE_NEW_SIZE), "2 KB");
        EXPECT_EQ(robot.Text(question, IDC_OVERWRITE_NEW_DATE),
                  "modified on Wednesday,  April 3, 1996,  2:05:09  PM");
        EXPECT_EQ(robot.Text(question, win::IDOK), "Text 0");
        EXPECT_EQ(robot.Text(question, win::IDCANCEL), "Text 1");
        EXPECT_EQ(robot.Text(question, IDC_OVERWRITE_YES_TO_ALL), "Text 22");
        EXPECT_TRUE(robot.HasFocus(question, win::IDOK));

        // The progress dialog names the file whose question is open, and waits behind it.
        const win::HWND progress = robot.WaitForDialog(IDD_PROGRESS);
        EXPECT_EQ(robot.OwnerTemplate(question), static_cast<int>(IDD_PROGRESS));
        EXPECT_FALSE(robot.IsEnabled(progress));
        EXPECT_EQ(robot.Text(progress, IDC_PROGRESS_FILE_NAME), "a.txt");
        EXPECT_EQ(robot.Text(progress, IDC_PROGRESS_TARGET_PATH), "C:\\Book\\\\a.txt");

        // Escape counts as the cancel answer for this one file: the run still goes on to the
        // finished dialog, and the old bytes stay.
        robot.Key(question, "Escape");
        robot.Press(robot.WaitForDialog(IDD_FINISHED), win::IDOK);
    });
    EXPECT_EQ(status, 1);
    EXPECT_EQ(ReadHome("Book/a.txt"), std::string(998400, 'o'));
}

TEST_F(OverwriteRunTest, WithoutTheTextsTheQuestionKeepsItsPlaceholders) {
    WriteSettings(InstallSettings("C:\\Book"));
    WriteExistingTarget();
    const int status = Run([&](Robot& robot) {
        robot.WaitForMessageBox();  // SETUP.TXT cannot be found
        robot.AnswerMessageBox(win::IDOK);
        StartInstallation(robot);
        const win::HWND question = robot.WaitForDialog(IDD_OVERWRITE);
        EXPECT_EQ(robot.Caption(question), "This is the default title");
        EXPECT_EQ(robot.Text(question, IDC_TEXT),
                  "This folder already contains a file called '%s'.");
        EXPECT_EQ(robot.Text(question, IDC_OVERWRITE_EXISTING_SIZE), "975 KB");
        EXPECT_EQ(robot.Text(question, IDC_OVERWRITE_EXISTING_DATE), "modified on %s");
        // The new file has 1536 bytes, which would show as 2 KB: 975 KB here is the template's own
        // text, left unfilled like the %s in the dates.
        EXPECT_EQ(robot.Text(question, IDC_OVERWRITE_NEW_SIZE), "975 KB");
        EXPECT_EQ(robot.Text(question, IDC_OVERWRITE_NEW_DATE), "modified on %s");
        // Unfilled texts don't change what the buttons do: OK still replaces the file.
        robot.Press(question, win::IDOK);
        robot.Press(robot.WaitForDialog(IDD_FINISHED), win::IDOK);
    });
    EXPECT_EQ(status, 1);
    EXPECT_EQ(ReadHome("Book/a.txt"), std::string(1536, 'n'));
}

TEST_F(OverwriteRunTest, CancelKeepsOkReplacesYesToAllReplacesAndNothingMoreIsAsked) {
    fs::create_directories(m_home / "Desktop");
    WriteSettings(InstallSettings("C:\\Book", "Desktop"));
    WriteTexts(InstallTexts());
    for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt", "Sub/e.txt"}) {
        // Each new file holds its own name, so bytes copied to the wrong target would show up in
        // the checks at the end.
        WriteSource(name, std::string("new ") + name);
        WriteHome(std::string("Book/") + name, "old");
    }
    const int status = Run([&](Robot& robot) {
        StartInstallation(robot);
        const struct {
            const char* name;
            int button;
        } answers[] = {
            {"a.txt", win::IDCANCEL}, {"b.txt", win::IDOK}, {"c.txt", IDC_OVERWRITE_YES_TO_ALL}};
        win::HWND question = nullptr;
        for (const auto& answer : answers) {
            // Passing the question just answered keeps the robot from taking a.txt's dialog, still
            // closing, for the one about b.txt.
            question = NextQuestion(robot, question);
            EXPECT_EQ(robot.Text(question, IDC_TEXT), QuestionText(answer.name));
            robot.Press(question, answer.button);
        }
        // No question for d.txt nor Sub\e.txt: the run goes straight on to its end.
        const win::HWND finished = robot.WaitForDialog(IDD_FINISHED);
        EXPECT_EQ(robot.Caption(finished), "Text 13");
        EXPECT_EQ(robot.Text(finished, IDC_TEXT), "Text 14");
        // Checked while the finished dialog is still open, so the shortcut has to exist by the
        // time that dialog appears; its name is the one in the settings plus .Lnk.
        const fs::path link = m_home / "Desktop/Book Files.Lnk";
        EXPECT_TRUE(fs::is_symlink(link));
        EXPECT_EQ(fs::canonical(link), m_home / "Book");
        robot.Press(finished, win::IDOK);
    });
    EXPECT_EQ(status, 1);
    EXPECT_EQ(ReadHome("Book/a.txt"), "old");
    EXPECT_EQ(ReadHome("Book/b.txt"), "new b.txt");
    EXPECT_EQ(ReadHome("Book/c.txt"), "new c.txt");
    EXPECT_EQ(ReadHome("Book/d.txt"), "new d.txt");
    EXPECT_EQ(ReadHome("Book/Sub/e.txt"), "new Sub/e.txt");
}

// Line 18 is a format with one argument: a second "%s" stays as written, and so does any other
// "%" sequence but "%%".
TEST_F(OverwriteRunTest, LineEighteenReplacesOnlyItsFirstString) {
    WriteSettings(InstallSettings("C:\\Book"));
    std::vector<std::string> texts = InstallTexts();
    texts[18] = "Replace '%s' by '%s' (%d%%)?";
    WriteTexts(texts);
    WriteExistingTarget();
    const int status = Run([&](Robot& robot) {
        StartInstallation(robot);
        const win::HWND question = robot.WaitForDialog(IDD_OVERWRITE);
        // The first %s becomes a.txt, the second finds no argument left, %d is copied as it is,
        // and %% shrinks to one %, so (%d%%) turns into (%d%).
        EXPECT_EQ(robot.Text(question, IDC_TEXT), "Replace 'a.txt' by '%s' (%d%)?");
        robot.Key(question, "Escape");
        robot.Press(robot.WaitForDialog(IDD_FINISHED), win::IDOK);
    });
    EXPECT_EQ(status, 1);
}

}  // namespace
