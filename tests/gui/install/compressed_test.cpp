// A compressed delivery with one broken file: the shortcut is made, then the failure message
// (line 26, or our own text when SETUP.TXT has no line 26), and no finished dialog.
#include <errno.h>

#include <filesystem>

#include "install_run.h"

namespace fs = std::filesystem;

namespace {

struct BrokenCase {
    const char* name;
    std::size_t nTextLines;
    const char* message;
};

// Cases are named in the test list by their name alone.
void PrintTo(const BrokenCase& c, std::ostream* os) {
    *os << c.name;
}

class CompressedRunTest : public InstallRunTest,
                          public ::testing::WithParamInterface<BrokenCase> {};

TEST_P(CompressedRunTest, BrokenFileEndsWithTheShortcutThenTheFailureMessage) {
    const BrokenCase& c = GetParam();
    fs::create_directories(m_home / "Desktop");
    WriteSettings(InstallSettings("C:\\Book", "Desktop", "COMPRESSED"));
    WriteTexts(InstallTexts(c.nTextLines));
    WriteCompressedSource("a-cut-inside.txt", Sample('a'));
    fs::resize_file(m_start / "Code/a-cut-inside.txt", 40);
    WriteCompressedSource("b.txt", Sample('b'));
    WriteCompressedSource("Sub/c.txt", Sample('c'));
    const fs::path link = m_home / "Desktop/Book Files.Lnk";

    const int status = Run([&](Robot& robot) {
        StartInstallation(robot);
        const win::testing::MessageBoxRecord box = robot.WaitForMessageBox();
        EXPECT_TRUE(fs::is_symlink(link));  // made before the message
        EXPECT_EQ(box.text, c.message);
        EXPECT_EQ(box.caption, program_invocation_short_name);
        EXPECT_EQ(box.type, win::MB_OK | win::MB_ICONEXCLAMATION);
        robot.AnswerMessageBox(win::IDOK);
        // No dialog 104 follows: the run ends here.
    });
    EXPECT_EQ(status, 1);
    EXPECT_FALSE(fs::exists(m_home / "Book/a-cut-inside.txt"));
    EXPECT_EQ(ReadHome("Book/b.txt"), Sample('b'));
    EXPECT_EQ(ReadHome("Book/Sub/c.txt"), Sample('c'));
}

INSTANTIATE_TEST_SUITE_P(Texts, CompressedRunTest,
                         ::testing::Values(BrokenCase{"Line26", 27, "Text 26"},
                                           BrokenCase{
                                               "Line26Missing", 26,
                                               "Some of the book's files could not be copied. The "
                                               "installation is not complete."}),
                         [](const auto& info) { return std::string(info.param.name); });

// A plain copy that fails (a dangling link in the source) is a failure too: its message, not
// the finished dialog.
TEST_F(InstallRunTest, FailedPlainCopyEndsWithTheFailureMessage) {
    WriteSettings(InstallSettings("C:\\Book"));
    WriteTexts(InstallTexts());
    WriteSource("b.txt", "b");
    fs::create_symlink("nowhere", m_start / "Code/a-dangling");

    const int status = Run([&](Robot& robot) {
        StartInstallation(robot);
        EXPECT_EQ(robot.WaitForMessageBox().text, "Text 26");
        robot.AnswerMessageBox(win::IDOK);
    });
    EXPECT_EQ(status, 1);
    EXPECT_EQ(ReadHome("Book/b.txt"), "b");
}

}  // namespace
