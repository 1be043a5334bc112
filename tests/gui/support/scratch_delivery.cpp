/*
 * Gives each case a folder tree of its own and runs the program in it. SetUp points the
 * environment and the current folder at that tree, the write methods fill it, and Run hands the
 * scenario to the robot together with the setup resources. TearDown puts the current folder back,
 * but the environment variables stay set until the next SetUp replaces them. Both are shared by
 * the whole process, so two cases cannot run in it at once.
 */
#include "tests/gui/support/scratch_delivery.h"

#include <stdlib.h>

#include "res/setup_resources.h"
#include "tests/support/file_bytes.h"

namespace fs = std::filesystem;

namespace {

// The last line gets its CR LF too; an empty list gives an empty text.
std::string Lines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line + "\r\n";
    }
    return text;
}

}  // namespace

void ScratchDeliveryTest::SetUp() {
    // The program sees the folders by their real names; the cases compare with them.
    m_scratch.emplace("setup-run");
    m_start = *m_scratch / "delivery";
    m_home = *m_scratch / "home";
    m_state = *m_scratch / "state";
    fs::create_directories(m_start);
    fs::create_directories(m_home);
    setenv("HOME", m_home.c_str(), 1);
    // The installation log goes beside the home folder, whose tree the cases compare whole.
    setenv("XDG_STATE_HOME", m_state.c_str(), 1);
    // Saved before the change below, as TearDown returns to it.
    m_previous = fs::current_path();
    fs::current_path(m_start);
}

void ScratchDeliveryTest::TearDown() {
    // Empty when SetUp failed before saving it; there is then nothing to go back to.
    if (!m_previous.empty()) {
        fs::current_path(m_previous);
    }
    // Only after the current folder has left the tree.
    m_scratch.reset();
}

// The path must be relative: joining an absolute one would drop m_start.
void ScratchDeliveryTest::Write(const std::string& relative, const std::string& bytes) const {
    WriteWholeFile(m_start / relative, bytes);
}

void ScratchDeliveryTest::WriteSettings(const std::vector<std::string>& lines) const {
    Write("SETUP.INI", Lines(lines));
}

void ScratchDeliveryTest::WriteTexts(const std::vector<std::string>& lines) const {
    Write("SETUP.TXT", Lines(lines));
}

void ScratchDeliveryTest::WriteHome(const std::string& relative, const std::string& bytes) const {
    WriteWholeFile(m_home / relative, bytes);
}

std::string ScratchDeliveryTest::ReadHome(const std::string& relative) const {
    return ReadWholeFile(m_home / relative);
}

int ScratchDeliveryTest::Run(const std::function<void(Robot&)>& scenario) {
    return Robot::Run(SetupResources(), scenario);
}

std::vector<std::string> MarkedTexts(std::size_t count) {
    std::vector<std::string> texts;
    for (std::size_t i = 0; i < count; ++i) {
        texts.push_back("Text " + std::to_string(i));
    }
    return texts;
}

// Waits for each box before answering it, so the boxes may come one after another. A count of 0
// returns at once and does not check that no box is up.
void AnswerStartupMessages(Robot& robot, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        robot.WaitForMessageBox();
        robot.AnswerMessageBox(win::IDOK);
    }
}
