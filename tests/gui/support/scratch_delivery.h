#pragma once
// A whole run of the program in a delivery folder of its own, with a home folder of its own as
// drive C:, driven by the robot user. The delivery folder is current while the case runs; the
// files that a case needs are written before the run.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/testing/robot.h"
#include "tests/support/scratch_folder.h"

using win::testing::Robot;

class ScratchDeliveryTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // A file below the delivery folder, its folders created, its bytes as given.
    void Write(const std::string& relative, const std::string& bytes) const;
    // SETUP.INI or SETUP.TXT of the given lines, each ended by CR LF.
    void WriteSettings(const std::vector<std::string>& lines) const;
    void WriteTexts(const std::vector<std::string>& lines) const;
    // A file below the home folder, its folders created; and the bytes of one.
    void WriteHome(const std::string& relative, const std::string& bytes) const;
    std::string ReadHome(const std::string& relative) const;

    // Runs the program with the scenario; returns the exit status.
    static int Run(const std::function<void(Robot&)>& scenario);

    std::filesystem::path m_start;  // the delivery folder, current while the program runs
    std::filesystem::path m_home;   // drive C:
    std::filesystem::path m_state;  // $XDG_STATE_HOME, where the installation log goes

  private:
    std::optional<ScratchFolder> m_scratch;
    std::filesystem::path m_previous;
};

// "Text 0" to "Text 26", or the first count of them.
std::vector<std::string> MarkedTexts(std::size_t count = 27);

// Answers the given number of start-up message boxes with OK.
void AnswerStartupMessages(Robot& robot, std::size_t count);
