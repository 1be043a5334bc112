/*
 * Supplies the program that the GUI tests drive: four dialog templates and one icon, an
 * application that calls the test's hooks, and a main window. A test fills in the hooks of a
 * ScriptedApp and passes a scenario to RunPlatform, which hands it to the robot along with these
 * resources. InitInstance and ExitInstance then call the hooks around the life of the main window,
 * while the scenario reaches windows through handles and runs code on the interface thread.
 */
#include "platform_run.h"

#include "platform/gui/paint.h"

namespace {

// 16 by 16 would do for the test; 32 by 32 is what an icon control shows.
const char* const kIconXpm[] = {
    "32 32 2 1",
    ". c #0000FF",
    "# c #FFFF00",
    "################################",
    "#..............................#",
    "#..............................#",
    "#..............................#",
    "#..............................#",
    "#..............................#",
    "#..............................#",
    "#..............................#",
    "#..............................#",
    "#..............................#",
    "#..............................#",
    "#..............................#",
    "#..............................#",
    "#..............................#",
    "#..............................#",
    "#..............................#",
    "#..............................#",
    "#..............................#",
    "#..............................#",
    "#..............................#",
    "#..............................#",
    "#..............................#",
    "#..............................#",
    "#..............................#",
    "#..............................#",
    "#..............................#",
    "#..............................#",
    "#..............................#",
    "#..............................#",
    "#..............................#",
    "#..............................#",
    "################################",
};

constexpr win::DWORD kTopLevel = 0x10C008C4;
constexpr win::DWORD kPopup = 0x90C008C4;
constexpr win::DWORD kDefault = 0x50010001;
constexpr win::DWORD kButton = 0x50010000;
constexpr win::DWORD kLabel = 0x50020000;
constexpr win::DWORD kIconStyle = 0x50000003;
constexpr win::DWORD kGroup = 0x50000007;
constexpr win::DWORD kBarStyle = 0x50000000;

using win::ControlKind;

// Order matters inside each control list: templates_test.cpp expects the built controls, and the
// Tab walk, in this order. It also expects four dialogs from this table, so a new entry changes
// that count. The four numbers after a text are x, y, width and height in dialog units: Cancel in
// kQuestion spans 115 to 165 of 186. An icon's size is not taken from here.
const std::vector<win::DialogTemplate> kDialogs = {
    {kQuestion,
     kTopLevel,
     186,
     95,
     "Question",
     {{win::IDOK, ControlKind::DefaultButton, "OK", 25, 74, 50, 14, kDefault},
      {win::IDCANCEL, ControlKind::Button, "Cancel", 115, 74, 50, 14, kButton},
      {1000, ControlKind::Label, "A question long enough to wrap onto a second line of its label.",
       31, 14, 141, 42, kLabel},
      {win::IDC_STATIC, ControlKind::Icon, "", 5, 14, 18, 20, kIconStyle, kIcon},
      {kAgain, ControlKind::Button, "&Again", 70, 56, 50, 14, kButton}}},
    {kProgress,
     kPopup,
     272,
     154,
     "Progress",
     {{win::IDCANCEL, ControlKind::Button, "Cancel", 111, 133, 50, 14, kButton},
      {1000, ControlKind::Label, "Copying", 7, 7, 114, 8, kLabel},
      {kFileLabel, ControlKind::Label, "filename1", 7, 28, 258, 8, kLabel},
      {kPathLabel, ControlKind::Label, "filename2", 7, 71, 258, 8, kLabel},
      {kBar, ControlKind::ProgressBar, "", 7, 100, 258, 12, kBarStyle}}},
    {kOkOnly,
     kTopLevel,
     186,
     95,
     "Welcome",
     {{win::IDOK, ControlKind::DefaultButton, "OK", 67, 73, 50, 14, kDefault},
      {1000, ControlKind::Label, "Only OK goes on.", 43, 12, 135, 44, kLabel}}},
    {kGrouped,
     kTopLevel,
     200,
     100,
     "Grouped",
     {{1119, ControlKind::GroupBox, "Box", 7, 7, 186, 60, kGroup},
      {1000, ControlKind::Label, "&Name", 14, 20, 60, 8, kLabel},
      {kChange, ControlKind::Button, "Change", 14, 40, 50, 14, kButton},
      {win::IDOK, ControlKind::DefaultButton, "OK", 75, 78, 50, 14, kDefault}}},
};

const std::vector<win::IconResource> kIcons = {{kIcon, {kIconXpm}}};

}  // namespace

// Built on the first call from the two tables above, so that call must not come from another
// file's static initialiser, which may run before the tables exist.
const win::Resources& PlatformTestResources() {
    static const win::Resources resources{kDialogs, kIcons};
    return resources;
}

// The main window is stored and shown before start runs, so start can create dialogs and reach the
// window through m_pMainWnd. An unset hook is skipped, as calling an empty std::function throws.
win::BOOL ScriptedApp::InitInstance() {
    if (beforeMain) {
        beforeMain();
    }
    // No delete matches this new: the frame deletes itself in PostNcDestroy.
    m_pMainWnd = new MainFrame;
    m_pMainWnd->ShowWindow(m_nCmdShow);
    m_pMainWnd->UpdateWindow();
    if (start) {
        start();
    }
    return win::TRUE;
}

int ScriptedApp::ExitInstance() {
    if (atExit) {
        atExit();
    }
    // Read after atExit has run, so that hook can still change the status.
    return exitStatus;
}

MainFrame::MainFrame() {
    const std::string windowClass = win::AfxRegisterWndClass(
        win::CS_DBLCLKS, win::LoadCursor(nullptr, win::IDC_ARROW),
        reinterpret_cast<win::HBRUSH>(win::COLOR_WINDOW + 1), win::LoadIcon(kIcon));
    CreateEx(0, windowClass, "Main", 0x00C80000, win::CW_USEDEFAULT, win::CW_USEDEFAULT,
             win::CW_USEDEFAULT, win::CW_USEDEFAULT, nullptr, nullptr);
}

void ScriptedDialog::OnCancel() {
    // Counted before the choice below, so a cancel handler already sees its own call. With a
    // handler set, the dialog stays open unless the handler ends it.
    ++cancelCalls;
    if (cancel) {
        cancel();
    } else {
        CDialog::OnCancel();
    }
}

// The application is not passed on, but taking it makes the caller construct one first. Tests with
// other resources call Robot::Run themselves.
int RunPlatform(ScriptedApp&, const std::function<void(Robot&)>& scenario) {
    return Robot::Run(PlatformTestResources(), scenario, 20000);
}

win::HWND MainWindow(Robot& robot) {
    // Filled in through a reference by the interface thread, and left null when there is no main
    // window.
    win::HWND window = nullptr;
    robot.OnInterfaceThread([&] {
        win::CWnd* main = win::AfxGetApp()->m_pMainWnd;
        window = main != nullptr ? main->GetSafeHwnd() : nullptr;
    });
    return window;
}
