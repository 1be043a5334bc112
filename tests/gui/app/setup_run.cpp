/*
 * Walks the program through a cancelled run: the expected message boxes come first, then the
 * welcome, destination and confirmation dialogs, while the log and main window handles are kept
 * for the test.
 */
#include "setup_run.h"

#include <filesystem>

#include "core/resource_ids.h"
#include "core/state.h"

int SetupRunTest::RunAnsweringMessages(std::size_t expectedMessages) {
    return Run([&](Robot& robot) {
        for (std::size_t i = 0; i < expectedMessages; ++i) {
            robot.WaitForMessageBox();
            robot.OnInterfaceThread([&] { m_mainWndDuringMessages.push_back(g_hMainWnd); });
            robot.AnswerMessageBox(win::IDOK);
        }
        m_log = robot.MessageBoxLog();
        robot.Press(robot.WaitForDialog(IDD_WELCOME), win::IDOK);
        robot.Press(robot.WaitForDialog(IDD_DESTINATION), win::IDCANCEL);
        win::HWND confirmation = robot.WaitForDialog(IDD_CANCEL_CONFIRM);
        // Copied again before the last press, to include boxes raised since the first copy.
        m_log = robot.MessageBoxLog();
        robot.Press(confirmation, win::IDOK);
    });
}

std::string ProgramTitle() {
    // stem drops the last extension.
    return std::filesystem::read_symlink("/proc/self/exe").stem().string();
}

std::vector<std::string> Texts(const std::vector<win::testing::MessageBoxRecord>& log) {
    std::vector<std::string> texts;
    for (const auto& record : log) {
        texts.push_back(record.text);
    }
    return texts;
}
