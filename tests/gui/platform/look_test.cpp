// One look for everything the program draws: message boxes and the file dialog in the dialog
// font's family, message-box buttons without icons, and a focused button that looks unlike the
// default button.
#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <thread>

#include "platform/gui/file_dialog.h"
#include "platform_run.h"

namespace {

// The tests open real windows and look at them from two sides: the Qt widgets behind them, for
// fonts and icons, and grabbed pixels, for how a button is drawn. Widgets are touched on the
// interface thread through the robot, while the script itself waits for windows, presses keys and
// closes them. The pixel test takes two pictures of one dialog, before and after Tab, and compares
// button frames between them.
const std::string kFamily = "Liberation Sans";

// Finds the first visible top-level widget of the type, or null. Hidden widgets stay in Qt's list,
// so visibility has to be checked. Call it on the interface thread.
template <class Widget>
Widget* OpenTopLevel() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* found = qobject_cast<Widget*>(widget); found != nullptr && found->isVisible()) {
            return found;
        }
    }
    return nullptr;
}

TEST(LookTest, MessageBoxesUseTheDialogFamilyAndButtonsWithoutIcons) {
    ScriptedApp app;
    const int status = RunPlatform(app, [&](Robot& robot) {
        // The call blocks until the box is answered, so it gets its own thread and leaves the
        // script free to answer. Join it only after the answer, or the script would wait for ever.
        std::thread asker([] { win::AfxMessageBox("Continue?", win::MB_YESNO, 0); });
        robot.WaitForMessageBox();
        robot.OnInterfaceThread([] {
            QMessageBox* box = OpenTopLevel<QMessageBox>();
            // A failed ASSERT leaves only this lambda; the script goes on to answer the box.
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->font().family().toStdString(), kFamily);
            ASSERT_EQ(box->buttons().size(), 2);
            for (QAbstractButton* button : box->buttons()) {
                EXPECT_EQ(button->font().family().toStdString(), kFamily);
                EXPECT_TRUE(button->icon().isNull()) << button->text().toStdString();
            }
        });
        robot.AnswerMessageBox(win::IDYES);
        asker.join();
        robot.OnInterfaceThread([] { win::AfxGetApp()->m_pMainWnd->DestroyWindow(); });
    });
    EXPECT_EQ(status, 0);
}

TEST(LookTest, TheFileDialogUsesTheDialogFamily) {
    ScriptedApp app;
    app.start = [] {
        win::CFileDialog dialog(win::TRUE, nullptr, nullptr, win::OFN_HIDEREADONLY);
        dialog.DoModal();
        win::AfxGetApp()->m_pMainWnd->DestroyWindow();
    };
    const int status = RunPlatform(app, [&](Robot& robot) {
        robot.WaitForFileDialog();
        robot.OnInterfaceThread([] {
            QFileDialog* dialog = OpenTopLevel<QFileDialog>();
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->font().family().toStdString(), kFamily);
            // findChildren descends through all levels, so nested widgets are checked too.
            for (QWidget* child : dialog->findChildren<QWidget*>()) {
                EXPECT_EQ(child->font().family().toStdString(), kFamily)
                    << child->metaObject()->className();
            }
        });
        robot.CancelFileDialog();
    });
    EXPECT_EQ(status, 0);
}

// The pixels of a button's frame: its outer ring and the ring just inside its text area.
std::vector<std::uint32_t> ButtonLook(const win::testing::Image& image, const win::RECT& rect) {
    std::vector<std::uint32_t> pixels;
    for (int y = rect.top; y < rect.bottom; ++y) {
        for (int x = rect.left; x < rect.right; ++x) {
            // Keeps a band five pixels wide on each side and drops the middle, where the label is.
            // In a button 20 wide and 12 high, columns 0 to 4 and 15 to 19 and rows 0 to 4 and 7
            // to 11 are kept: 240 pixels less the inner 10 by 2 gives 220.
            const bool edge = y - rect.top < 5 || rect.bottom - y <= 5 || x - rect.left < 5 ||
                              rect.right - x <= 5;
            if (edge) {
                pixels.push_back(image.At(x, y));
            }
        }
    }
    return pixels;
}

TEST(LookTest, TheFocusLooksUnlikeTheDefaultButton) {
    ScriptedApp app;
    // Create returns while the dialog is still open, so the object lives outside the start
    // function.
    ScriptedDialog question(kQuestion);
    app.start = [&] { question.Create(kQuestion); };
    const int status = RunPlatform(app, [&](Robot& robot) {
        const win::HWND dialog = robot.WaitForDialog(kQuestion);
        const win::RECT ok = robot.FrameRect(win::GetDlgItem(dialog, win::IDOK));
        const win::RECT cancel = robot.FrameRect(win::GetDlgItem(dialog, win::IDCANCEL));
        // Frames of unlike widths would differ in pixel count, and the inequality checks below
        // would pass without showing anything.
        ASSERT_EQ(ok.right - ok.left, cancel.right - cancel.left);
        // OK is the default and has the focus; Cancel has neither.
        ASSERT_TRUE(robot.HasFocus(dialog, win::IDOK));
        const win::testing::Image both = robot.Grab(dialog);
        robot.Key(dialog, "Tab");
        ASSERT_TRUE(robot.HasFocus(dialog, win::IDCANCEL));
        const win::testing::Image apart = robot.Grab(dialog);
        robot.Screenshot(dialog, "look-focus-on-cancel");
        // Two pictures give four looks: Cancel without and with the focus, and OK with and without
        // it.
        const auto plain = ButtonLook(both, cancel);
        const auto focused = ButtonLook(apart, cancel);
        const auto defaultOnly = ButtonLook(apart, ok);
        const auto defaultFocused = ButtonLook(both, ok);
        EXPECT_NE(focused, plain) << "the focus shows";
        EXPECT_NE(defaultOnly, plain) << "the default button shows";
        // This compares two different buttons, which is why ButtonLook leaves out their labels.
        EXPECT_NE(focused, defaultOnly) << "the focus looks unlike the default button";
        EXPECT_NE(defaultFocused, defaultOnly) << "the focus shows on the default button too";
        robot.OnInterfaceThread([] { win::AfxGetApp()->m_pMainWnd->DestroyWindow(); });
    });
    EXPECT_EQ(status, 0);
}

}  // namespace
