// A destination folder that cannot be created or written: its message, then the end, with no
// question about files that are not there, no shortcut and no finished dialog. Run as an
// unprivileged user (tests/support/run_unprivileged.cpp), so that permission bits count.
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <optional>

#include "install_run.h"
#include "tests/support/run_unprivileged.h"

namespace fs = std::filesystem;

namespace {

struct UnreachableCase {
    const char* name;
    const char* destination;
    std::optional<std::string> home;  // $HOME for the run, when not the scratch home
    bool bNeedsUnprivileged = false;
};

// Cases are named in the test list by their name alone.
void PrintTo(const UnreachableCase& c, std::ostream* os) {
    *os << c.name;
}

const UnreachableCase kCases[] = {
    {"ParentIsAFile", "C:\\Notes\\Book", std::nullopt},
    // A program file passes every test of a folder's permission bits, yet is no folder.
    {"IsAnExecutableFile", "C:\\Tool", std::nullopt},
    {"OnADriveThatDoesNotExist", "D:\\Books", std::nullopt},
    {"EmptyHome", "C:\\Book", std::string()},
    {"RelativeHome", "C:\\Book", std::string("relative/home")},
    {"ParentWithoutPermission", "C:\\Locked\\Book", std::nullopt, true},
    {"ExistingFolderWithoutPermission", "C:\\Locked", std::nullopt, true},
};

class UnreachableDestinationTest : public InstallRunTest,
                                   public ::testing::WithParamInterface<UnreachableCase> {};

TEST_P(UnreachableDestinationTest, MessageThenTheEnd) {
    const UnreachableCase& c = GetParam();
    if (c.bNeedsUnprivileged && !RunsUnprivileged()) {
        GTEST_SKIP() << kNeedsUnprivileged;
    }
    fs::create_directories(m_home / "Desktop");
    WriteHome("Notes", "a file where a folder should be");
    WriteHome("Tool", "#!/bin/sh\n");
    ASSERT_EQ(chmod((m_home / "Tool").c_str(), 0755), 0);
    WriteHome("Locked/a.txt", "the reader's own");
    ASSERT_EQ(chmod((m_home / "Locked").c_str(), 0555), 0);
    WriteSettings(InstallSettings(c.destination, "Desktop"));
    WriteTexts(InstallTexts());
    WriteSource("a.txt", "new");
    if (c.home) {
        setenv("HOME", c.home->c_str(), 1);
    }

    const int status = Run([&](Robot& robot) {
        StartInstallation(robot);
        const win::testing::MessageBoxRecord box = robot.WaitForMessageBox();
        EXPECT_EQ(box.text, std::string("Setup can't create the destination folder '") +
                                c.destination + "' or can't write to it, so it's exiting.");
        EXPECT_EQ(box.type, win::MB_OK | win::MB_ICONEXCLAMATION);
        robot.AnswerMessageBox(win::IDOK);
    });
    setenv("HOME", m_home.c_str(), 1);
    chmod((m_home / "Locked").c_str(), 0755);
    EXPECT_EQ(status, 1);
    EXPECT_TRUE(fs::is_empty(m_home / "Desktop"));
    EXPECT_EQ(ReadHome("Notes"), "a file where a folder should be");
    EXPECT_EQ(ReadHome("Tool"), "#!/bin/sh\n");
    EXPECT_EQ(ReadHome("Locked/a.txt"), "the reader's own");
    EXPECT_FALSE(fs::exists(m_home / "Book"));
    EXPECT_FALSE(fs::exists(m_start / "relative"));
}

INSTANTIATE_TEST_SUITE_P(Cases, UnreachableDestinationTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
