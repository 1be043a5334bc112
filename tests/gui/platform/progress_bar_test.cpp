// A progress bar's position: one outside the range lands at its nearest end, as the platform's
// bar clamps it, and PBM_SETPOS answers the position before.
#include "platform_run.h"

namespace {

// Each step checks two things: the answer against the previous step's shown position, and the bar
// against its own. The answers run 0, 400, 1000, 0 while the bar shows 400, 1000, 0, 1000.
TEST(ProgressBarTest, PositionsOutsideTheRangeLandAtItsEnds) {
    const struct {
        int position;
        int shown;
    } steps[] = {{400, 400}, {5000, 1000}, {-3, 0}, {1000, 1000}};
    ScriptedApp app;
    ScriptedDialog progress(kProgress);
    app.start = [&] { progress.Create(kProgress); };
    const int status = RunPlatform(app, [&](Robot& robot) {
        const win::HWND dialog = robot.WaitForDialog(kProgress);
        const win::HWND bar = win::GetDlgItem(dialog, kBar);
        // The range must be set before the first step, since both the clamping and the expected
        // limits depend on it.
        robot.OnInterfaceThread([&] { win::SendMessage(bar, win::PBM_SETRANGE32, 0, 1000); });
        int previous = 0;
        for (const auto& step : steps) {
            // No position in the range is -1, so an answer that was never written fails the check.
            win::LRESULT answered = -1;
            robot.OnInterfaceThread([&] {
                answered = win::SendMessage(bar, win::PBM_SETPOS,
                                            static_cast<win::WPARAM>(step.position), 0);
            });
            EXPECT_EQ(answered, previous) << step.position;
            const Robot::BarPosition shown = robot.ProgressOf(dialog, kBar);
            EXPECT_EQ(shown.value, step.shown) << step.position;
            EXPECT_EQ(shown.minimum, 0);
            EXPECT_EQ(shown.maximum, 1000);
            // The clamped position is kept, not the requested one: after 5000 the next answer is
            // 1000.
            previous = step.shown;
        }
        // Destroying the main window ends the program, which lets RunPlatform return the default
        // exit status.
        robot.OnInterfaceThread([] { win::AfxGetApp()->m_pMainWnd->DestroyWindow(); });
    });
    EXPECT_EQ(status, 0);
}

}  // namespace
