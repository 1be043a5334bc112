// Modal dialogs: the owner the framework picks, disabled while the dialog runs and enabled
// again after; destroying an owner ends the modal loop of a dialog it owns; a posted message is
// handled by whichever loop runs; ExitInstance's value is the exit status.
#include <atomic>
#include <thread>

#include "platform_run.h"

namespace {

// A modeless progress dialog owned by the main window, whose Cancel asks a modal question.
struct ProgressWithQuestion {
    ScriptedDialog progress{kProgress};
    win::INT_PTR answer = 0;
    bool progressAliveAfter = false;

    void Open() {
        progress.OnButton(win::IDCANCEL, [this] {
            ScriptedDialog question(kQuestion);
            answer = question.DoModal();
            progressAliveAfter = progress.GetSafeHwnd() != nullptr;
        });
        progress.Create(kProgress);
    }
};

void DestroyMainWindow(Robot& robot) {
    robot.OnInterfaceThread([] { win::AfxGetApp()->m_pMainWnd->DestroyWindow(); });
}

TEST(ModalTest, DisablesItsOwnerAndGivesItBack) {
    ScriptedApp app;
    ProgressWithQuestion run;
    app.start = [&] { run.Open(); };
    const int status = RunPlatform(app, [&](Robot& robot) {
        const win::HWND progress = robot.WaitForDialog(kProgress);
        const win::HWND main = MainWindow(robot);
        EXPECT_EQ(robot.OwnerTemplate(progress), 0) << "a modeless dialog: the main window";
        EXPECT_TRUE(robot.IsEnabled(progress));

        robot.Press(progress, win::IDCANCEL);
        const win::HWND question = robot.WaitForDialog(kQuestion);
        EXPECT_EQ(robot.OwnerTemplate(question), static_cast<int>(kProgress))
            << "a modal dialog: the main window's last active pop-up";
        EXPECT_FALSE(robot.IsEnabled(progress));
        EXPECT_TRUE(robot.IsEnabled(main)) << "only the owner is disabled";
        EXPECT_TRUE(robot.IsEnabled(question));

        robot.Press(question, win::IDOK);
        robot.WaitForDialogGone(kQuestion);
        EXPECT_TRUE(robot.IsEnabled(progress));
        robot.OnInterfaceThread([&] {
            EXPECT_EQ(run.answer, win::IDOK);
            EXPECT_TRUE(run.progressAliveAfter);
        });
        DestroyMainWindow(robot);
    });
    EXPECT_EQ(status, 0);
}

TEST(ModalTest, DestroyingTheOwnerEndsTheModalLoopOfADialogItOwns) {
    ScriptedApp app;
    ProgressWithQuestion run;
    app.start = [&] { run.Open(); };
    app.exitStatus = 3;
    const int status = RunPlatform(app, [&](Robot& robot) {
        const win::HWND progress = robot.WaitForDialog(kProgress);
        robot.Press(progress, win::IDCANCEL);
        const win::HWND question = robot.WaitForDialog(kQuestion);

        robot.OnInterfaceThread([&] { win::DestroyWindow(progress); });
        robot.WaitForDialogGone(kQuestion);
        robot.OnInterfaceThread([&] {
            EXPECT_EQ(run.answer, -1) << "the loop ended without a result";
            EXPECT_FALSE(run.progressAliveAfter);
            EXPECT_FALSE(win::IsWindow(question));
            EXPECT_FALSE(win::IsWindow(progress));
        });
        // The main window was not in the way: the program still runs until it goes.
        const win::HWND main = MainWindow(robot);
        ASSERT_NE(main, nullptr);
        EXPECT_TRUE(robot.IsEnabled(main));
        robot.Close(main);  // the close box: WM_CLOSE destroys it, and the program ends
    });
    EXPECT_EQ(status, 3);
}

TEST(ModalTest, APostedMessageIsHandledInsideANestedModalLoop) {
    ScriptedApp app;
    ProgressWithQuestion run;
    std::atomic<win::HWND> question{nullptr};
    bool handled = false;
    bool questionOpenWhenHandled = false;
    bool pinged = false;
    app.start = [&] {
        run.progress.OnPrivate(WM_TEST_DONE + 1, [&] { pinged = true; });
        run.progress.OnPrivate(WM_TEST_DONE, [&] {
            handled = true;
            questionOpenWhenHandled = win::IsWindow(question.load());
            run.progress.DestroyWindow();
            win::AfxGetApp()->m_pMainWnd->DestroyWindow();
        });
        run.Open();
    };
    const int status = RunPlatform(app, [&](Robot& robot) {
        const win::HWND progress = robot.WaitForDialog(kProgress);
        robot.Press(progress, win::IDCANCEL);
        question = robot.WaitForDialog(kQuestion);

        // Posted on the interface thread: queued, not handled during the call.
        robot.OnInterfaceThread([&] {
            EXPECT_TRUE(win::PostMessage(progress, WM_TEST_DONE + 1, 0, 0));
            EXPECT_FALSE(pinged);
        });
        robot.WaitUntil([&] { return pinged; }, "the posted message is handled");
        // Posted by another thread while the question's own loop runs.
        std::thread worker(
            [progress] { EXPECT_TRUE(win::PostMessage(progress, WM_TEST_DONE, 0, 0)); });
        worker.join();
        robot.WaitForDialogGone(kQuestion);
    });
    EXPECT_TRUE(handled);
    EXPECT_TRUE(questionOpenWhenHandled);
    EXPECT_EQ(run.answer, -1);
    EXPECT_EQ(status, 0);
}

TEST(ModalTest, ExitInstanceValueIsTheExitStatusAfterAModalOfStartUp) {
    ScriptedApp app;
    win::INT_PTR welcome = 0;
    bool startUpWentOn = false;
    app.start = [&] {
        ScriptedDialog dialog(kOkOnly);
        welcome = dialog.DoModal();
        startUpWentOn = true;
    };
    app.exitStatus = 42;
    const int status = RunPlatform(app, [&](Robot& robot) {
        const win::HWND dialog = robot.WaitForDialog(kOkOnly);
        EXPECT_EQ(robot.OwnerTemplate(dialog), 0);
        EXPECT_FALSE(robot.IsEnabled(MainWindow(robot)));
        // The main window goes while start-up waits in the modal loop.
        DestroyMainWindow(robot);
    });
    EXPECT_EQ(status, 42);
    EXPECT_EQ(welcome, -1);
    EXPECT_TRUE(startUpWentOn);
}

}  // namespace
