#include "ui_run.h"

#include <stdlib.h>

#include <algorithm>
#include <fstream>

#include "engine/state.h"
#include "platform/gui/detail/registry.h"
#include "platform/kernel/files.h"
#include "res/setup_resources.h"

namespace fs = std::filesystem;

void UiRunTest::SetUp() {
    std::string pattern = (fs::temp_directory_path() / "setup-ui-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    m_root = fs::canonical(pattern);
    m_start = m_root / "delivery";
    m_home = m_root / "home";
    fs::create_directories(m_start / "Code");
    fs::create_directories(m_home);
    setenv("HOME", m_home.c_str(), 1);
    m_previous = fs::current_path();
    fs::current_path(m_start);
}

void UiRunTest::TearDown() {
    fs::current_path(m_previous);
    std::error_code ignored;
    fs::remove_all(m_root, ignored);
}

void UiRunTest::Write(const std::string& name, const std::string& bytes) const {
    std::ofstream(m_start / name, std::ios::binary) << bytes;
}

namespace {

std::string Lines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line + "\r\n";
    }
    return text;
}

}  // namespace

void UiRunTest::WriteSettings(const std::vector<std::string>& lines) const {
    Write("SETUP.INI", Lines(lines));
}

void UiRunTest::WriteTexts(const std::vector<std::string>& lines) const {
    Write("SETUP.TXT", Lines(lines));
}

int UiRunTest::Run(const std::function<void(Robot&)>& scenario) {
    return Robot::Run(SetupResources(), scenario);
}

std::vector<std::string> MarkedTexts(std::size_t count) {
    std::vector<std::string> texts;
    for (std::size_t i = 0; i < count; ++i) {
        texts.push_back("Text " + std::to_string(i));
    }
    return texts;
}

std::vector<std::string> SettingsFor(const std::string& destination, const std::string& size) {
    return {"Code", destination, "unused", "NULL", "Quorind", size, "UNCOMPRESSED"};
}

void AnswerStartupMessages(Robot& robot, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        robot.WaitForMessageBox();
        robot.AnswerMessageBox(win::IDOK);
    }
}

std::string CurrentDirectory(Robot& robot) {
    std::string folder;
    robot.OnInterfaceThread([&] {
        char buffer[win::MAX_PATH] = {};
        win::GetCurrentDirectory(win::MAX_PATH, buffer);
        folder = buffer;
    });
    return folder;
}

std::string Destination(Robot& robot) {
    std::string destination;
    robot.OnInterfaceThread([&] { destination = g_strDest; });
    return destination;
}

bool WindowExists(Robot& robot, win::HWND window) {
    bool exists = false;
    robot.OnInterfaceThread([&] { exists = win::IsWindow(window) != win::FALSE; });
    return exists;
}

win::HWND FileDialogWindow(Robot& robot) {
    win::HWND found = nullptr;
    robot.OnInterfaceThread([&] {
        for (win::HWND window : win::detail::TopLevelWindows()) {
            const auto record = win::detail::FindWindowRecord(window);
            if (record && record->kind == win::detail::WindowKind::FileDialog) {
                found = window;
            }
        }
    });
    return found;
}

std::string OnDriveZ(const fs::path& hostFolder) {
    std::string path = "Z:" + hostFolder.string();
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}
