// Start-up: which configuration files are found, the messages about them, what the settings
// leave in the shared state, and the exit status.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "core/state.h"
#include "setup_run.h"

namespace {

// The cases compare these texts whole with the boxes shown, so the four closing dots count too.
const char kMissingIni[] = "Can't find SETUP.INI. Using default values....";
const char kMissingTxt[] = "Can't find SETUP.TXT. Using default values....";
const char kUnopenableIni[] = "Can't open SETUP.INI. Using default values....";
const char kUnopenableTxt[] = "Can't open SETUP.TXT. Using default values....";

using StartupTest = SetupRunTest;

TEST_F(StartupTest, BothFilesMissingGiveTwoMessagesInOrder) {
    // The run comes first because it fills m_log and m_mainWndDuringMessages, which the checks
    // below read. The status is 1 even when both files are missing.
    EXPECT_EQ(RunAnsweringMessages(2), 1);
    EXPECT_EQ(Texts(m_log), (std::vector<std::string>{kMissingIni, kMissingTxt}));
    for (const auto& record : m_log) {
        EXPECT_EQ(record.caption, ProgramTitle());
        EXPECT_EQ(record.type, win::MB_OK | win::MB_ICONEXCLAMATION);
        EXPECT_FALSE(record.hasOwner);
    }
    // Shown before the backdrop existed; the backdrop came afterwards.
    EXPECT_EQ(m_mainWndDuringMessages, (std::vector<win::HWND>{nullptr, nullptr}));
    // Still set after the run has returned, which tells "not yet created" during the messages from
    // "never created".
    EXPECT_NE(g_hMainWnd, nullptr);
    EXPECT_EQ(g_bConfigLoaded, win::FALSE);
    EXPECT_EQ(g_bCompressed, win::FALSE);
    EXPECT_EQ(g_strDest, "");
    EXPECT_EQ(g_strDefaultDest, "");
}

TEST_F(StartupTest, BothFilesFoundGiveNoMessage) {
    // Lower-case names on a case-sensitive disk are found all the same.
    std::vector<std::string> settings = kValidSettings;
    WriteSettings(settings);
    // WriteSettings has to come before this: the rename throws if SETUP.INI is not there under its
    // upper-case name.
    std::filesystem::rename(m_start / "SETUP.INI", m_start / "setup.ini");
    WriteTexts(MarkedTexts());
    EXPECT_EQ(RunAnsweringMessages(0), 1);
    EXPECT_TRUE(m_log.empty());
    // TRUE needs both files; the cases below lose it through one file alone.
    EXPECT_EQ(g_bConfigLoaded, win::TRUE);
    EXPECT_EQ(g_strDest, "C:\\Quorind");
    EXPECT_EQ(g_strDefaultDest, "C:\\Quorind");
}

TEST_F(StartupTest, TextsAloneMissingKeepTheSettingsInEffect) {
    std::vector<std::string> settings = kValidSettings;
    settings[1] = "c:\\quorind books  ";
    WriteSettings(settings);
    EXPECT_EQ(RunAnsweringMessages(1), 1);
    EXPECT_EQ(Texts(m_log), (std::vector<std::string>{kMissingTxt}));
    // FALSE does not mean that the settings were dropped: compression and destination below still
    // come from SETUP.INI.
    EXPECT_EQ(g_bConfigLoaded, win::FALSE);
    EXPECT_EQ(g_bCompressed, win::TRUE);
    EXPECT_EQ(g_strDest, "c:\\quorind books  ");
    EXPECT_EQ(g_strDefaultDest, "c:\\quorind books  ");
}

TEST_F(StartupTest, SettingsAsAFolderCannotBeOpened) {
    // A folder of that name is found but cannot be read as a file, so the message says "Can't
    // open", not "Can't find".
    std::filesystem::create_directory(m_start / "SETUP.INI");
    WriteTexts(MarkedTexts());
    EXPECT_EQ(RunAnsweringMessages(1), 1);
    EXPECT_EQ(Texts(m_log), (std::vector<std::string>{kUnopenableIni}));
    // Stops the case on an empty log, since the EXPECT above goes on after a failure and m_log[0]
    // would then be read out of range.
    ASSERT_EQ(m_log.size(), 1u);
    EXPECT_EQ(m_log[0].type, win::MB_OK | win::MB_ICONEXCLAMATION);
    EXPECT_EQ(g_bConfigLoaded, win::FALSE);
    EXPECT_EQ(g_bCompressed, win::FALSE);
    EXPECT_EQ(g_strDest, "");
}

TEST_F(StartupTest, TextsAsAFolderCannotBeOpened) {
    WriteSettings(kValidSettings);
    // The name on disk is lower case here, yet the message expected names SETUP.TXT.
    std::filesystem::create_directory(m_start / "setup.txt");
    EXPECT_EQ(RunAnsweringMessages(1), 1);
    EXPECT_EQ(Texts(m_log), (std::vector<std::string>{kUnopenableTxt}));
    EXPECT_EQ(g_bConfigLoaded, win::FALSE);
    EXPECT_EQ(g_strDest, "C:\\Quorind");
}

// A pipe of that name has no writer: opening it for reading would wait for ever.
TEST_F(StartupTest, TextsAsAPipeCannotBeOpened) {
    WriteSettings(kValidSettings);
    // Mode 0600 lets the owner read and write, so permissions are not what refuses the open.
    // Without the pipe the run would report a missing file instead.
    ASSERT_EQ(mkfifo((m_start / "SETUP.TXT").c_str(), 0600), 0);
    EXPECT_EQ(RunAnsweringMessages(1), 1);
    EXPECT_EQ(Texts(m_log), (std::vector<std::string>{kUnopenableTxt}));
    EXPECT_EQ(g_bConfigLoaded, win::FALSE);
}

}  // namespace
