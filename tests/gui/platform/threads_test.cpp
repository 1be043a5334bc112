// Calls from another thread: label texts handed over while a modal runs on the interface
// thread and applied before any later call of that thread; a message box and a modal dialog
// carried to the interface thread; calls on a gone window and after the end return at once; a
// lost display ends the program though a worker waits for an answer.
#include <QtGlobal>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <future>
#include <string>
#include <thread>

#include "platform_run.h"

namespace {

using Clock = std::chrono::steady_clock;

TEST(ThreadsTest, WorkerTextsLandWhileAModalRunsAndComeBeforeItsMessageBox) {
    ScriptedApp app;
    ScriptedDialog progress(kProgress);
    app.start = [&] {
        progress.OnButton(win::IDCANCEL, [] { ScriptedDialog(kQuestion).DoModal(); });
        progress.Create(kProgress);
    };
    constexpr int kFiles = 2000;
    const int status = RunPlatform(app, [&](Robot& robot) {
        const win::HWND dialog = robot.WaitForDialog(kProgress);
        robot.Press(dialog, win::IDCANCEL);
        const win::HWND question = robot.WaitForDialog(kQuestion);

        std::thread worker([dialog] {
            for (int i = 1; i <= kFiles; ++i) {
                EXPECT_TRUE(
                    win::SetDlgItemText(dialog, kFileLabel, ("file " + std::to_string(i)).c_str()));
                win::SetDlgItemText(dialog, kPathLabel,
                                    ("C:\\to\\file " + std::to_string(i)).c_str());
            }
            EXPECT_EQ(win::AfxMessageBox("Expanding failed.\nSome files are missing."), win::IDOK);
        });
        const win::testing::MessageBoxRecord box = robot.WaitForMessageBox();
        // The box came after the texts: they are on screen, and the question still runs.
        EXPECT_EQ(robot.Text(dialog, kFileLabel), "file " + std::to_string(kFiles));
        EXPECT_EQ(robot.Text(dialog, kPathLabel), "C:\\to\\file " + std::to_string(kFiles));
        EXPECT_TRUE(robot.IsVisible(question, win::IDOK));
        EXPECT_EQ(box.text, "Expanding failed.\nSome files are missing.");
        EXPECT_EQ(box.caption, "gui_platform_threads_test") << "the program file's name";
        EXPECT_EQ(box.type, win::MB_OK | win::MB_ICONEXCLAMATION);
        EXPECT_TRUE(box.hasOwner);
        EXPECT_EQ(box.ownerTemplate, kQuestion) << "the main window's last active pop-up";
        robot.AnswerMessageBox(win::IDOK);
        worker.join();

        robot.Press(question, win::IDCANCEL);
        robot.WaitForDialogGone(kQuestion);
        robot.OnInterfaceThread([] { win::AfxGetApp()->m_pMainWnd->DestroyWindow(); });
    });
    EXPECT_EQ(status, 0);
}

// The two labels that a worker sets one after the other always show the same file, whenever
// the interface thread looks (and so whenever it paints); the last pair lands.
TEST(ThreadsTest, TextsGivenInARowByOneThreadAreShownTogether) {
    ScriptedApp app;
    ScriptedDialog progress(kProgress);
    app.start = [&] { progress.Create(kProgress); };
    constexpr int kFiles = 20000;
    const int status = RunPlatform(app, [&](Robot& robot) {
        const win::HWND dialog = robot.WaitForDialog(kProgress);
        std::atomic<bool> done{false};
        std::thread worker([&] {
            for (int i = 1; i <= kFiles; ++i) {
                const std::string number = std::to_string(i);
                win::SetDlgItemText(dialog, kFileLabel, ("file " + number).c_str());
                win::SetDlgItemText(dialog, kPathLabel, ("C:\\to\\file " + number).c_str());
            }
            done = true;
        });
        int nTorn = 0;
        int nLooks = 0;
        while (!done.load()) {
            robot.OnInterfaceThread([&] {
                const std::string file = robot.Text(dialog, kFileLabel);
                const std::string path = robot.Text(dialog, kPathLabel);
                nTorn += path != "C:\\to\\" + file && file != "filename1" ? 1 : 0;
                ++nLooks;
            });
        }
        worker.join();
        EXPECT_EQ(nTorn, 0) << "of " << nLooks << " looks";
        robot.WaitUntil(
            [&] { return robot.Text(dialog, kFileLabel) == "file " + std::to_string(kFiles); },
            "the last file's name");
        EXPECT_EQ(robot.Text(dialog, kPathLabel), "C:\\to\\file " + std::to_string(kFiles));
        robot.OnInterfaceThread([] { win::AfxGetApp()->m_pMainWnd->DestroyWindow(); });
    });
    EXPECT_EQ(status, 0);
}

// A second text for a label of the open batch closes that batch at once: the next call of
// another thread (which closes no batch of the worker's) finds the first pair ready and applies
// it whole, while the second text waits in a batch of its own. The interface thread is held
// while the texts are given and the call is posted, so no frame's flush can come between.
TEST(ThreadsTest, ASecondTextForALabelOfTheOpenBatchClosesTheBatch) {
    ScriptedApp app;
    ScriptedDialog progress(kProgress);
    app.start = [&] { progress.Create(kProgress); };
    const int status = RunPlatform(app, [&](Robot& robot) {
        const win::HWND dialog = robot.WaitForDialog(kProgress);
        bool answered = false;
        std::string fileShown;
        std::string pathShown;
        robot.OnInterfaceThread([&] {
            progress.OnPrivate(WM_TEST_DONE, [&] {
                answered = true;
                fileShown = robot.Text(dialog, kFileLabel);
                pathShown = robot.Text(dialog, kPathLabel);
            });
            // Both threads live at once: a thread that has ended may leave its id to the next.
            std::promise<void> textsGiven;
            std::thread other([dialog, given = textsGiven.get_future()] {
                given.wait();
                EXPECT_TRUE(win::PostMessage(dialog, WM_TEST_DONE, 0, 0));
            });
            std::thread worker([dialog, &textsGiven] {
                win::SetDlgItemText(dialog, kFileLabel, "file 1");
                win::SetDlgItemText(dialog, kPathLabel, "C:\\to\\file 1");
                win::SetDlgItemText(dialog, kFileLabel, "file 2");
                textsGiven.set_value();
            });
            worker.join();
            other.join();
        });
        robot.WaitUntil([&] { return answered; }, "the other thread's message");
        EXPECT_EQ(fileShown, "file 1");
        EXPECT_EQ(pathShown, "C:\\to\\file 1");
        robot.WaitUntil([&] { return robot.Text(dialog, kFileLabel) == "file 2"; },
                        "the second text, in the batch it opened");
        EXPECT_EQ(robot.Text(dialog, kPathLabel), "C:\\to\\file 1");
        robot.OnInterfaceThread([] { win::AfxGetApp()->m_pMainWnd->DestroyWindow(); });
    });
    EXPECT_EQ(status, 0);
}

TEST(ThreadsTest, AWorkersModalDialogRunsOnTheInterfaceThreadOwnedByTheActivePopup) {
    ScriptedApp app;
    ScriptedDialog progress(kProgress);
    app.start = [&] { progress.Create(kProgress); };
    const int status = RunPlatform(app, [&](Robot& robot) {
        const win::HWND dialog = robot.WaitForDialog(kProgress);
        win::INT_PTR answer = 0;
        std::thread worker([&] {
            ScriptedDialog question(kQuestion);
            answer = question.DoModal();
        });
        const win::HWND question = robot.WaitForDialog(kQuestion);
        EXPECT_EQ(robot.OwnerTemplate(question), static_cast<int>(kProgress));
        EXPECT_FALSE(robot.IsEnabled(dialog));
        EXPECT_TRUE(robot.HasFocus(question, win::IDOK));
        robot.Press(question, kAgain);  // not mapped: nothing happens
        robot.Press(question, win::IDOK);
        worker.join();
        EXPECT_EQ(answer, win::IDOK);
        EXPECT_TRUE(robot.IsEnabled(dialog));
        robot.OnInterfaceThread([] { win::AfxGetApp()->m_pMainWnd->DestroyWindow(); });
    });
    EXPECT_EQ(status, 0);
}

TEST(ThreadsTest, CallsOnAGoneWindowReturnAtOnceWhileTheInterfaceThreadIsBusy) {
    ScriptedApp app;
    win::HWND gone = nullptr;
    app.start = [&] {
        ScriptedDialog dialog(kProgress);
        dialog.Create(kProgress);
        gone = dialog.GetSafeHwnd();
        dialog.DestroyWindow();
    };
    const int status = RunPlatform(app, [&](Robot& robot) {
        // The interface thread waits for the worker: any call that went to it would hang.
        robot.OnInterfaceThread([&] {
            std::thread worker([&] {
                EXPECT_FALSE(win::IsWindow(gone));
                EXPECT_EQ(win::SendMessage(gone, WM_TEST_DONE, 0, 0), 0);
                EXPECT_FALSE(win::SetDlgItemText(gone, kFileLabel, "late"));
                EXPECT_FALSE(win::SetWindowText(gone, "late"));
                EXPECT_FALSE(win::PostMessage(gone, WM_TEST_DONE, 0, 0));
                EXPECT_FALSE(win::ShowWindow(gone, win::SW_SHOW));
                EXPECT_FALSE(win::DestroyWindow(gone));
                EXPECT_EQ(win::MessageBox(gone, "to nobody", nullptr, win::MB_OK), 0);
            });
            worker.join();
        });
        EXPECT_TRUE(robot.MessageBoxLog().empty());
        robot.OnInterfaceThread([] { win::AfxGetApp()->m_pMainWnd->DestroyWindow(); });
    });
    EXPECT_EQ(status, 0);
}

TEST(ThreadsTest, BlockingCallsReturnAtOnceOnceTheLoopHasEnded) {
    ScriptedApp app;
    std::atomic<win::HWND> live{nullptr};
    int box = -1;
    win::INT_PTR modal = 0;
    win::LRESULT sent = -1;
    Clock::duration took{};
    app.start = [&] { live = win::AfxGetApp()->m_pMainWnd->GetSafeHwnd(); };
    app.atExit = [&] {
        // As a worker that still runs at shutdown, joined by the interface thread.
        std::thread worker([&] {
            const auto begin = Clock::now();
            box = win::AfxMessageBox("too late");
            modal = ScriptedDialog(kQuestion).DoModal();
            sent = win::SendMessage(live.load(), WM_TEST_DONE, 0, 0);
            took = Clock::now() - begin;
        });
        worker.join();
    };
    const int status = RunPlatform(app, [&](Robot& robot) {
        robot.OnInterfaceThread([] { win::AfxGetApp()->m_pMainWnd->DestroyWindow(); });
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(box, 0);
    EXPECT_EQ(modal, -1);
    EXPECT_EQ(sent, 0);
    EXPECT_LT(took, std::chrono::seconds(2));
}

// Qt's X11 platform reports a broken display connection with this warning and then ends the
// process itself, running the static destructors over windows it has taken apart. The program
// ends first, with its own status and line, though a worker waits for a message box.
TEST(ThreadsTest, ALostDisplayEndsTheProgramWithItsOwnStatusWhileAWorkerWaits) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            ScriptedApp app;
            app.start = [] {
                std::thread([] { win::AfxMessageBox("Waiting for the reader."); }).detach();
            };
            RunPlatform(app, [](Robot& robot) {
                robot.WaitForMessageBox();
                robot.OnInterfaceThread([] {
                    qWarning("The X11 connection broke (error 1). Did the X11 server die?");
                });
            });
            std::exit(0);  // the program ended on its own: not the status looked for
        },
        ::testing::ExitedWithCode(3), "gui_platform_threads_test: the display went away\n");
}

}  // namespace

namespace {

// The backdrop's close handling waits for the worker this way: the interface thread serves the
// worker's message box while it waits.
TEST(ThreadsTest, PumpMessagesUntilServesTheWorkersCallsWhileItWaits) {
    ScriptedApp app;
    ScriptedDialog progress(kProgress);
    std::atomic<bool> workerDone{false};
    bool pumpReturnedAfterTheWorker = false;
    app.start = [&] {
        progress.OnPrivate(WM_TEST_DONE, [&] {
            std::thread worker([&] {
                win::AfxMessageBox("Still copying.");
                workerDone = true;
            });
            win::PumpMessagesUntil([&] { return workerDone.load(); });
            pumpReturnedAfterTheWorker = workerDone.load();
            worker.join();
            win::AfxGetApp()->m_pMainWnd->DestroyWindow();
        });
        progress.Create(kProgress);
    };
    app.exitStatus = 1;
    const int status = RunPlatform(app, [&](Robot& robot) {
        const win::HWND dialog = robot.WaitForDialog(kProgress);
        robot.OnInterfaceThread([&] { win::PostMessage(dialog, WM_TEST_DONE, 0, 0); });
        EXPECT_EQ(robot.WaitForMessageBox().text, "Still copying.");
        robot.AnswerMessageBox();
    });
    EXPECT_EQ(status, 1);
    EXPECT_TRUE(pumpReturnedAfterTheWorker);
}

}  // namespace
