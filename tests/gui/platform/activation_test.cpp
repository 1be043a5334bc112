// The activation model: whatever window of the program the window manager activates (a click on
// the backdrop, Alt+Tab) or restores, the keyboard goes to the frontmost pop-up of that window,
// whether the window is enabled (it owns a modeless dialog) or disabled (a modal one); a
// minimise that the styles do not allow is undone and the dialog has the keyboard again.
#include "platform_run.h"

namespace {

// The main window owns a modeless dialog; its Cancel asks a modal question, its button Again a
// message box.
struct ModelessWithPopups {
    ScriptedDialog modeless{kProgress};

    void Open() {
        modeless.OnButton(win::IDCANCEL, [] {
            ScriptedDialog question(kQuestion);
            question.DoModal();
        });
        modeless.Create(kProgress);
    }
};

void DestroyMainWindow(Robot& robot) {
    robot.OnInterfaceThread([] { win::AfxGetApp()->m_pMainWnd->DestroyWindow(); });
}

void ExpectActive(Robot& robot, win::HWND window, const std::string& after) {
    robot.WaitUntil([&] { return robot.ActiveWindow() == window; },
                    robot.Caption(window) + " active after " + after);
}

TEST(ActivationTest, TheFrontmostPopupTakesTheActivationFromItsOwners) {
    ScriptedApp app;
    ModelessWithPopups run;
    app.start = [&] { run.Open(); };
    const int status = RunPlatform(app, [&](Robot& robot) {
        const win::HWND modeless = robot.WaitForDialog(kProgress);
        const win::HWND main = MainWindow(robot);
        ExpectActive(robot, modeless, "it appeared");
        ASSERT_TRUE(robot.IsEnabled(main)) << "a modeless dialog leaves its owner enabled";

        robot.Activate(main);
        ExpectActive(robot, modeless, "the enabled owner was activated");

        robot.Press(modeless, win::IDCANCEL);
        const win::HWND question = robot.WaitForDialog(kQuestion);
        ExpectActive(robot, question, "it appeared");
        robot.Activate(main);
        ExpectActive(robot, question, "the owner's owner was activated");
        robot.Activate(modeless);
        ExpectActive(robot, question, "its disabled owner was activated");

        robot.Minimize(question);
        robot.WaitUntil([&] { return robot.ActiveWindow() == question; },
                        "the question shown again and active after a minimise");
        robot.Minimize(main);
        ExpectActive(robot, question, "the main window was minimised");

        robot.Press(question, win::IDOK);
        robot.WaitForDialogGone(kQuestion);
        ExpectActive(robot, modeless, "the question closed");
        DestroyMainWindow(robot);
    });
    EXPECT_EQ(status, 0);
}

TEST(ActivationTest, AMessageBoxOverAModelessDialogKeepsTheActivation) {
    ScriptedApp app;
    ScriptedDialog modeless(kQuestion);
    app.start = [&] {
        modeless.OnButton(kAgain, [&] { modeless.MessageBox("Stay in front", "Box", win::MB_OK); });
        modeless.Create(kQuestion);
    };
    const int status = RunPlatform(app, [&](Robot& robot) {
        const win::HWND dialog = robot.WaitForDialog(kQuestion);
        robot.Press(dialog, kAgain);
        robot.WaitForMessageBox();
        const win::HWND box = robot.WaitForCaption("Box");
        ExpectActive(robot, box, "it appeared");
        robot.Activate(MainWindow(robot));
        ExpectActive(robot, box, "the main window was activated");
        robot.Activate(dialog);
        ExpectActive(robot, box, "its owner was activated");
        robot.AnswerMessageBox(win::IDOK);
        ExpectActive(robot, dialog, "the box closed");
        DestroyMainWindow(robot);
    });
    EXPECT_EQ(status, 0);
}

}  // namespace
