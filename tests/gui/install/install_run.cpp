#include "install_run.h"

#include <chrono>
#include <filesystem>
#include <thread>

#include "tests/support/mscompress.h"
#include "tests/support/valid_settings.h"

namespace fs = std::filesystem;

void InstallRunTest::SetUp() {
    ScratchDeliveryTest::SetUp();
    if (!HasFatalFailure()) {
        fs::create_directories(m_start / "Code");
    }
}

void InstallRunTest::WriteSource(const std::string& relative, const std::string& bytes) const {
    Write("Code/" + relative, bytes);
}

void InstallRunTest::WriteCompressedSource(const std::string& relative,
                                           const std::string& bytes) const {
    WriteSource(relative, bytes);
    MscompressInPlace(m_start / "Code" / relative);
}

std::vector<std::string> InstallTexts(std::size_t count) {
    std::vector<std::string> texts = MarkedTexts(count);
    if (count > 18) {
        texts[18] = "Replace '%s' (100%%)?";
    }
    if (count > 20) {
        texts[20] = "modified on %s";
    }
    return texts;
}

std::vector<std::string> InstallSettings(const std::string& destination,
                                         const std::string& shortcutFolder,
                                         const std::string& compression) {
    return ValidSettingsWith(
        {{1, destination}, {3, shortcutFolder}, {4, "Book Files"}, {5, "60000"}, {6, compression}});
}

void StartInstallation(Robot& robot) {
    robot.Press(robot.WaitForDialog(IDD_WELCOME), win::IDOK);
    robot.Press(robot.WaitForDialog(IDD_DESTINATION), win::IDOK);
}

std::string Sample(char seed) {
    std::string text;
    for (int i = 0; i < 200; ++i) {
        text += std::string("line ") + seed + std::to_string(i % 13) + " of the book's code\n";
    }
    return text;
}

win::HWND NextQuestion(Robot& robot, win::HWND previous) {
    for (int i = 0; i < 1000; ++i) {
        const win::HWND question = robot.WaitForDialog(IDD_OVERWRITE);
        if (question != previous) {
            return question;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ADD_FAILURE() << "no further question";
    return previous;
}
