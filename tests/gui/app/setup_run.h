#pragma once
// One whole run of the program in a folder of its own: the configuration files that a case
// writes, a home folder of its own (drive C:), and a robot user that answers every message box
// of start-up with OK and then leaves through the welcome and destination dialogs.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/testing/robot.h"

class SetupRunTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // A file of the start folder, its bytes as given.
    void Write(const std::string& name, const std::string& bytes) const;
    // A SETUP.INI of the given lines, each ended by CR LF.
    void WriteSettings(const std::vector<std::string>& lines) const;
    // A SETUP.TXT of 27 lines.
    void WriteTexts() const;

    // Runs the program; answers the expected number of start-up message boxes, then leaves.
    // Returns the exit status; the boxes shown are in m_log.
    int RunAnsweringMessages(std::size_t expectedMessages);

    std::filesystem::path m_start;
    std::vector<win::testing::MessageBoxRecord> m_log;
    // g_hMainWnd while each start-up message box was open.
    std::vector<win::HWND> m_mainWndDuringMessages;

  private:
    std::filesystem::path m_root;
    std::filesystem::path m_previous;
};

// The title that message boxes carry: this program file's name without its extension.
std::string ProgramTitle();

// The texts of the message boxes shown, in order.
std::vector<std::string> Texts(const std::vector<win::testing::MessageBoxRecord>& log);
