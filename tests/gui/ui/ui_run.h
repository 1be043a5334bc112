#pragma once
// One whole run of the program in a delivery folder of its own, with a home folder of its own as
// drive C:, driven by the robot user. The files that a case needs are written before the run.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/testing/robot.h"

using win::testing::Robot;

class UiRunTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    void Write(const std::string& name, const std::string& bytes) const;
    // SETUP.INI or SETUP.TXT of the given lines, each ended by CR LF.
    void WriteSettings(const std::vector<std::string>& lines) const;
    void WriteTexts(const std::vector<std::string>& lines) const;

    // Runs the program with the scenario; returns the exit status.
    static int Run(const std::function<void(Robot&)>& scenario);

    std::filesystem::path m_start;  // the delivery folder, current while the program runs
    std::filesystem::path m_home;   // drive C:

  private:
    std::filesystem::path m_root;
    std::filesystem::path m_previous;
};

// "Text 0" to "Text 26", or the first count of them.
std::vector<std::string> MarkedTexts(std::size_t count = 27);
// Seven valid settings with the given destination and size.
std::vector<std::string> SettingsFor(const std::string& destination,
                                     const std::string& size = "60000");
inline const char kDefaultDestination[] = "C:\\Books\\Quorind";

// Answers the given number of start-up message boxes with OK.
void AnswerStartupMessages(Robot& robot, std::size_t count);
// The process's current directory, read on the interface thread.
std::string CurrentDirectory(Robot& robot);
// g_strDest, read on the interface thread.
std::string Destination(Robot& robot);
// True while the window exists.
bool WindowExists(Robot& robot, win::HWND window);
// The open file dialog's window, for a screenshot.
win::HWND FileDialogWindow(Robot& robot);
// The Windows form of a host folder outside the home folder: drive Z:.
std::string OnDriveZ(const std::filesystem::path& hostFolder);
