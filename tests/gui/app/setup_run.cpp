#include "setup_run.h"

#include <stdlib.h>

#include <fstream>

#include "engine/state.h"
#include "res/setup_resources.h"

namespace fs = std::filesystem;

void SetupRunTest::SetUp() {
    std::string pattern = (fs::temp_directory_path() / "setup-app-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    m_root = pattern;
    m_start = m_root / "delivery";
    fs::create_directories(m_start);
    fs::create_directories(m_root / "home");
    setenv("HOME", (m_root / "home").c_str(), 1);
    m_previous = fs::current_path();
    fs::current_path(m_start);
}

void SetupRunTest::TearDown() {
    fs::current_path(m_previous);
    fs::remove_all(m_root);
}

void SetupRunTest::Write(const std::string& name, const std::string& bytes) const {
    std::ofstream(m_start / name, std::ios::binary) << bytes;
}

void SetupRunTest::WriteSettings(const std::vector<std::string>& lines) const {
    std::string text;
    for (const std::string& line : lines) {
        text += line + "\r\n";
    }
    Write("SETUP.INI", text);
}

void SetupRunTest::WriteTexts() const {
    std::string text;
    for (int i = 0; i < 27; ++i) {
        text += "Text " + std::to_string(i) + "\r\n";
    }
    Write("SETUP.TXT", text);
}

int SetupRunTest::RunAnsweringMessages(std::size_t expectedMessages) {
    using win::testing::Robot;
    return Robot::Run(SetupResources(), [&](Robot& robot) {
        for (std::size_t i = 0; i < expectedMessages; ++i) {
            robot.WaitForMessageBox();
            robot.OnInterfaceThread([&] { m_mainWndDuringMessages.push_back(g_hMainWnd); });
            robot.AnswerMessageBox(win::IDOK);
        }
        m_log = robot.MessageBoxLog();
        robot.Press(robot.WaitForDialog(101), win::IDOK);
        robot.Press(robot.WaitForDialog(105), win::IDCANCEL);
        win::HWND confirmation = robot.WaitForDialog(102);
        m_log = robot.MessageBoxLog();
        robot.Press(confirmation, win::IDOK);
    });
}

std::string ProgramTitle() {
    return fs::read_symlink("/proc/self/exe").stem().string();
}

std::vector<std::string> Texts(const std::vector<win::testing::MessageBoxRecord>& log) {
    std::vector<std::string> texts;
    for (const auto& record : log) {
        texts.push_back(record.text);
    }
    return texts;
}
