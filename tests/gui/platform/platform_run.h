#pragma once
// Small programs on the platform, run by the robot user: an application object whose start-up
// and end are given by the test, a main window, and test templates of our own.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/gui/app.h"
#include "platform/gui/dialog.h"
#include "platform/gui/resources.h"
#include "platform/testing/robot.h"

using win::testing::Robot;

// Templates of these tests.
inline constexpr win::UINT kQuestion = 201;  // OK (default), Cancel, a label, an icon, "&Again"
inline constexpr win::UINT kProgress = 202;  // Cancel, two labels, a bar; no OK, no default
inline constexpr win::UINT kOkOnly = 203;    // one default OK button, no Cancel
inline constexpr win::UINT kGrouped = 204;   // a group box, a label with a mnemonic, two buttons
inline constexpr int kAgain = 1001;
inline constexpr int kChange = 1002;  // kGrouped's button beside OK
inline constexpr int kFileLabel = 1007;
inline constexpr int kPathLabel = 1009;
inline constexpr int kBar = 1020;
inline constexpr win::UINT kIcon = 300;
inline constexpr win::UINT WM_TEST_DONE = win::WM_USER + 5;

const win::Resources& PlatformTestResources();

// The application: InitInstance runs beforeMain, creates the main window, then runs start;
// ExitInstance returns exitStatus.
class ScriptedApp : public win::CWinApp {
  public:
    std::function<void()> beforeMain;  // runs before the main window exists
    std::function<void()> start;
    int exitStatus = 0;
    std::function<void()> atExit;

    win::BOOL InitInstance() override;
    int ExitInstance() override;
};

// A plain main window of a registered class; deletes itself when destroyed.
class MainFrame : public win::CWnd {
  public:
    MainFrame();

  protected:
    void PostNcDestroy() override { delete this; }
};

// A dialog whose commands and private message are given by the test.
class ScriptedDialog : public win::CDialog {
  public:
    explicit ScriptedDialog(win::UINT templateId) : CDialog(templateId) {}
    void OnButton(int id, std::function<void()> handler) { MapCommand(id, std::move(handler)); }
    void OnPrivate(win::UINT message, std::function<void()> handler) {
        MapMessage(message, [handler](win::WPARAM, win::LPARAM) {
            handler();
            return win::LRESULT{0};
        });
    }
    std::function<void()> cancel;  // replaces the framework's OnCancel when set
    int cancelCalls = 0;

  protected:
    void OnCancel() override;
};

// Runs the program with the scenario; returns the exit status.
int RunPlatform(ScriptedApp& app, const std::function<void(Robot&)>& scenario);

// The main window's handle, read on the interface thread.
win::HWND MainWindow(Robot& robot);
