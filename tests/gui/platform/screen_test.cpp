// What a screen reader and a scaled screen get from the program's own dialogs: the role dialog
// and the caption as its name, icons with a name, and icons drawn at twice the size on a
// screen scaled above 1. Each scale is a case, so a process, of its own: Qt reads
// QT_SCALE_FACTOR once, when the application starts.
#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <cstdlib>
#include <string>

#include "platform/gui/detail/window_impl.h"
#include "platform/gui/detail/window_registry.h"
#include "platform_run.h"
#include "res/setup_resources.h"

namespace {

QWidget* WidgetOf(win::HWND window) {
    win::WindowImpl* impl = win::detail::WindowImplOf(window);
    return impl != nullptr ? impl->m_pWidget.data() : nullptr;
}

class ScreenTest : public testing::TestWithParam<int> {};

TEST_P(ScreenTest, DialogsAreDialogsAndIconsHaveNamesAndSharpPixels) {
    setenv("QT_SCALE_FACTOR", std::to_string(GetParam()).c_str(), 1);
    ScriptedApp app;
    std::vector<std::unique_ptr<ScriptedDialog>> dialogs;
    const int status = Robot::Run(SetupResources(), [&](Robot& robot) {
        for (const win::UINT id : {IDD_WELCOME, IDD_OVERWRITE, IDD_PROGRESS}) {
            robot.OnInterfaceThread([&] {
                dialogs.push_back(std::make_unique<ScriptedDialog>(id));
                dialogs.back()->Create(id);
            });
            const win::HWND dialog = robot.WaitForDialog(id);
            robot.OnInterfaceThread([&] {
                QWidget* widget = WidgetOf(dialog);
                ASSERT_NE(widget, nullptr);
                QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
                ASSERT_NE(face, nullptr);
                EXPECT_EQ(face->role(), QAccessible::Dialog) << id;
                EXPECT_EQ(face->text(QAccessible::Name).toStdString(), "This is the default title");
                const double scale = widget->devicePixelRatioF();
                EXPECT_EQ(scale, GetParam());
                for (QLabel* label : widget->findChildren<QLabel*>()) {
                    if (label->pixmap().isNull()) {
                        continue;
                    }
                    QAccessibleInterface* icon = QAccessible::queryAccessibleInterface(label);
                    ASSERT_NE(icon, nullptr);
                    EXPECT_FALSE(icon->text(QAccessible::Name).isEmpty()) << "icon of " << id;
                    EXPECT_EQ(label->pixmap().deviceIndependentSize().toSize(), QSize(32, 32));
                    EXPECT_EQ(label->pixmap().devicePixelRatio(), scale > 1 ? 2.0 : 1.0);
                    EXPECT_EQ(label->size(), QSize(32, 32));
                }
            });
            robot.OnInterfaceThread([&] { dialogs.back()->DestroyWindow(); });
        }
        robot.OnInterfaceThread([] { win::AfxGetApp()->m_pMainWnd->DestroyWindow(); });
    });
    EXPECT_EQ(status, 0);
}

INSTANTIATE_TEST_SUITE_P(Scales, ScreenTest, testing::Values(1, 2),
                         [](const testing::TestParamInfo<int>& info) {
                             return "Scale" + std::to_string(info.param);
                         });

}  // namespace
