/*
 * Prepares the delivery folder for a run and reads the running program's state for the test
 * bodies. Each reader passes OnInterfaceThread a lambda that fills a local by reference, then
 * returns that local, so the call must have finished by then.
 */
#include "ui_run.h"

#include "core/state.h"
#include "platform/gui/detail/window_registry.h"
#include "platform/kernel/files.h"
#include "tests/support/valid_settings.h"

namespace fs = std::filesystem;

void UiRunTest::SetUp() {
    ScratchDeliveryTest::SetUp();
    // A fatal failure in the base SetUp only returns from that function, so without this check the
    // folder would be made on a half-prepared fixture.
    if (!HasFatalFailure()) {
        fs::create_directories(m_start / "Code");
    }
}

std::vector<std::string> SettingsFor(const std::string& destination, const std::string& size) {
    return ValidSettingsWith({{1, destination}, {3, "NULL"}, {5, size}, {6, "UNCOMPRESSED"}});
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
                // The loop does not stop here: with several file dialogs open the last one listed
                // wins, and with none the result stays null.
                found = window;
            }
        }
    });
    return found;
}
