// Reading a configuration file that is there: its name in any letter case, at most 8192 bytes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "app/config_files.h"
#include "core/config.h"
#include "tests/support/file_bytes.h"
#include "tests/support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;

// A fresh current directory for each case; removed afterwards.
class ReadConfigFileTest : public ::testing::Test {
  protected:
    // The current folder is remembered before it is changed, so that TearDown can go back. The
    // cases then write and read by bare file name inside the scratch folder.
    void SetUp() override {
        m_folder.emplace("setup-config");
        m_previous = fs::current_path();
        fs::current_path(m_folder->Path());
    }
    // Leaves the scratch folder before removing it. The two tables are globals that outlive the
    // fixture, so they are emptied here; otherwise the lines of one case could show up in the
    // next.
    void TearDown() override {
        fs::current_path(m_previous);
        m_folder.reset();
        g_settings.clear();
        g_texts.clear();
    }
    static void Write(const std::string& name, const std::string& bytes) {
        WriteWholeFile(name, bytes);
    }

    // Optional so that the folder is made in SetUp and removed in TearDown, after the current
    // folder has moved away from it.
    std::optional<ScratchFolder> m_folder;
    fs::path m_previous;
};

class NameCaseTest : public ReadConfigFileTest,
                     public ::testing::WithParamInterface<const char*> {};

TEST_P(NameCaseTest, FindsTheFileWhateverItsLetterCase) {
    Write(GetParam(), "Code\r\nC:\\Quorind\r\n");
    ASSERT_EQ(ReadConfigFile(ConfigFile::SetupIni), win::TRUE);
    // An ASSERT, because the next line indexes the table and must not run when a line is missing.
    ASSERT_EQ(g_settings.size(), 2u);
    EXPECT_EQ(g_settings[1]->m_strText, "C:\\Quorind");
    EXPECT_TRUE(g_texts.empty());
}

INSTANTIATE_TEST_SUITE_P(Names, NameCaseTest,
                         ::testing::Values("SETUP.INI", "setup.ini", "Setup.ini", "sEtUp.InI"));

TEST_F(ReadConfigFileTest, ReadsSetupTxtIntoTheTexts) {
    Write("SETUP.TXT", "Title\rWelcome");
    ASSERT_EQ(ReadConfigFile(ConfigFile::SetupTxt), win::TRUE);
    ASSERT_EQ(g_texts.size(), 2u);
    EXPECT_EQ(g_texts[1]->m_strText, "Welcome");
    EXPECT_TRUE(g_settings.empty());
}

// Success with no lines: the return value tells that the file was read, not that it held anything.
TEST_F(ReadConfigFileTest, AnEmptyFileGivesAnEmptyTable) {
    Write("SETUP.INI", "");
    EXPECT_EQ(ReadConfigFile(ConfigFile::SetupIni), win::TRUE);
    EXPECT_TRUE(g_settings.empty());
}

TEST_F(ReadConfigFileTest, OnlyTheFirst8192BytesAreRead) {
    // 8191 bytes of one line, then a CR at byte 8192 and a line that must not count.
    Write("SETUP.TXT", std::string(8191, 'a') + "\rlost");
    // The 8191 letters and the CR fill the 8192 bytes exactly, so "lost" is never seen. The one
    // line left is then cut to 1023 characters.
    ASSERT_EQ(ReadConfigFile(ConfigFile::SetupTxt), win::TRUE);
    ASSERT_EQ(g_texts.size(), 1u);
    EXPECT_EQ(g_texts[0]->m_strText, std::string(1023, 'a'));
}

// Only a CR ends a line. With none in the file, both LFs stay in the text as ordinary characters.
TEST_F(ReadConfigFileTest, AFileOfLfLinesIsOneLine) {
    Write("SETUP.INI", "Code\nC:\\Quorind\n");
    ASSERT_EQ(ReadConfigFile(ConfigFile::SetupIni), win::TRUE);
    ASSERT_EQ(g_settings.size(), 1u);
    EXPECT_EQ(g_settings[0]->m_strText, "Code\nC:\\Quorind\n");
}

}  // namespace
