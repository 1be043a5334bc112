// A source folder that is missing, or that cannot be entered: its message, then the end,
// with no shortcut, no finished dialog and nothing copied.
#include <filesystem>

#include "install_run.h"

namespace fs = std::filesystem;

namespace {

struct MissingCase {
    const char* name;
    const char* source;  // setting 0; nullptr: no configuration files at all
    int nStartupMessages;
    const char* message;
};

// Cases are named in the test list by their name alone.
void PrintTo(const MissingCase& c, std::ostream* os) {
    *os << c.name;
}

const MissingCase kMissingCases[] = {
    {"WithTheConfiguration", "Books", 0,
     "The book's files are supposed to be in a directory named 'Books'. Setup can't find this "
     "directory so it's exiting."},
    {"WithoutTheConfiguration", nullptr, 2,
     "Setup can't find the directory where the files should be stored so it's exiting."},
    // A folder above it missing: missing too, not present.
    {"FirstLevelMissing", "Missing\\Code", 0,
     "The book's files are supposed to be in a directory named 'Missing\\Code'. Setup can't "
     "find this directory so it's exiting."},
    // There, but a file: cannot be entered.
    {"SourceIsAFile", "SETUP.TXT", 0,
     "Setup can't open the directory 'SETUP.TXT' where the book's files should be, so it's "
     "exiting."},
};

class MissingSourceTest : public InstallRunTest,
                          public ::testing::WithParamInterface<MissingCase> {};

TEST_P(MissingSourceTest, MessageThenTheEnd) {
    const MissingCase& c = GetParam();
    fs::create_directories(m_home / "Desktop");
    WriteSource("a.txt", "a");  // Code exists, and is not what setting 0 names
    if (c.source != nullptr) {
        std::vector<std::string> settings = InstallSettings("C:\\Book\\Deep", "Desktop");
        settings[0] = c.source;
        WriteSettings(settings);
        WriteTexts(InstallTexts());
    } else {
        fs::remove_all(m_start / "Code");
    }

    const int status = Run([&](Robot& robot) {
        AnswerStartupMessages(robot, static_cast<std::size_t>(c.nStartupMessages));
        StartInstallation(robot);
        const win::testing::MessageBoxRecord box = robot.WaitForMessageBox();
        EXPECT_EQ(box.text, c.message);
        EXPECT_EQ(box.type, win::MB_OK | win::MB_ICONEXCLAMATION);
        robot.AnswerMessageBox(win::IDOK);
    });
    EXPECT_EQ(status, 1);
    EXPECT_TRUE(fs::is_empty(m_home / "Desktop"));
    if (c.source != nullptr) {
        // The destination is prepared before the source is looked for; nothing lands in it.
        EXPECT_TRUE(fs::is_directory(m_home / "Book/Deep"));
        EXPECT_TRUE(fs::is_empty(m_home / "Book/Deep"));
    }
}

// Without SETUP.INI nothing proposes a destination: OK without a pick must not copy into the
// root of the current drive.
TEST_F(InstallRunTest, WithoutADestinationNothingIsCopied) {
    const std::string probe = "setup-probe-no-destination.txt";
    WriteSource(probe, "a");
    WriteTexts(InstallTexts());

    const int status = Run([&](Robot& robot) {
        AnswerStartupMessages(robot, 1);  // "Can't find SETUP.INI"
        StartInstallation(robot);
        const win::testing::MessageBoxRecord box = robot.WaitForMessageBox();
        EXPECT_EQ(box.text,
                  "No destination folder was chosen for the book's files, so Setup is exiting.");
        EXPECT_EQ(box.type, win::MB_OK | win::MB_ICONEXCLAMATION);
        robot.AnswerMessageBox(win::IDOK);
    });
    EXPECT_EQ(status, 1);
    EXPECT_FALSE(fs::exists(fs::path("/") / probe));  // the delivery's drive is Z:
    EXPECT_FALSE(fs::exists(m_home / probe));
    EXPECT_FALSE(fs::exists(m_home / "Desktop"));
}

INSTANTIATE_TEST_SUITE_P(Cases, MissingSourceTest, ::testing::ValuesIn(kMissingCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
