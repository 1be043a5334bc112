// Dialogs as built from their templates: every control with its id, kind and text in template
// order, inside the dialog, placed in dialog units of one scale; Tab visits the tab stops in
// template order; no dialog has a close box. For our test templates and for the program's.
#include <algorithm>
#include <cmath>

#include "platform_run.h"
#include "res/setup_resources.h"

namespace {

struct Scale {
    double x = 0;
    double y = 0;
};

void ExpectBuiltAsTemplate(Robot& robot, win::HWND dialog, const win::DialogTemplate& t) {
    SCOPED_TRACE("template " + std::to_string(t.id));
    EXPECT_EQ(robot.Caption(dialog), t.caption);
    EXPECT_FALSE(robot.HasCloseBox(dialog));
    std::vector<int> ids;
    for (const win::ControlTemplate& control : t.controls) {
        ids.push_back(control.id);
    }
    ASSERT_EQ(robot.ControlIds(dialog), ids);

    const win::RECT client = robot.ClientRect(dialog);
    const Scale scale{static_cast<double>(client.right) / t.cx,
                      static_cast<double>(client.bottom) / t.cy};
    // A sans face at 8 points: a few pixels per dialog unit, a little more down than across.
    EXPECT_GT(scale.x, 1.0);
    EXPECT_LT(scale.x, 3.0);
    EXPECT_GT(scale.y, scale.x * 0.9);
    for (const win::ControlTemplate& control : t.controls) {
        if (control.id == win::IDC_STATIC &&
            std::count(ids.begin(), ids.end(), win::IDC_STATIC) > 1) {
            continue;  // several controls share the id: GetDlgItem finds the first only
        }
        SCOPED_TRACE("control " + std::to_string(control.id));
        EXPECT_EQ(robot.Kind(dialog, control.id), control.kind);
        EXPECT_EQ(robot.Text(dialog, control.id), control.text);
        EXPECT_EQ(robot.IsVisible(dialog, control.id), (control.style & win::WS_VISIBLE) != 0);
        const win::RECT rect = robot.FrameRect(win::GetDlgItem(dialog, control.id));
        EXPECT_GE(rect.left, 0);
        EXPECT_GE(rect.top, 0);
        EXPECT_LE(rect.right, client.right);
        EXPECT_LE(rect.bottom, client.bottom);
        // One scale for the whole dialog, within a pixel of rounding.
        EXPECT_NEAR(rect.left, control.x * scale.x, 1.5);
        EXPECT_NEAR(rect.top, control.y * scale.y, 1.5);
        if (control.kind != win::ControlKind::Icon) {
            EXPECT_NEAR(rect.right - rect.left, control.cx * scale.x, 1.5);
            EXPECT_NEAR(rect.bottom - rect.top, control.cy * scale.y, 1.5);
        } else {
            EXPECT_EQ(rect.right - rect.left, 32) << "an icon takes its icon's size";
        }
    }
}

// Tab walks from the first tab stop through the others in template order and back.
void ExpectTabOrder(Robot& robot, win::HWND dialog, const win::DialogTemplate& t) {
    std::vector<int> stops;
    for (const win::ControlTemplate& control : t.controls) {
        if ((control.style & win::WS_TABSTOP) != 0) {
            stops.push_back(control.id);
        }
    }
    ASSERT_FALSE(stops.empty());
    stops.push_back(stops.front());
    for (std::size_t i = 0; i < stops.size(); ++i) {
        if (i > 0) {
            robot.Key(dialog, "Tab");
        }
        const int expected = stops[i];
        robot.WaitUntil([&] { return robot.HasFocus(dialog, expected); },
                        "control " + std::to_string(expected) + " of " + std::to_string(t.id) +
                            " has the focus");
    }
}

void CheckAll(const win::Resources& resources, bool runTheProgramsOwn) {
    ScriptedApp app;
    std::vector<std::unique_ptr<ScriptedDialog>> dialogs;
    std::vector<const win::DialogTemplate*> shown;
    for (const win::DialogTemplate& t : resources.dialogs) {
        if ((t.style & win::WS_CHILD) == 0) {
            shown.push_back(&t);
        }
    }
    const int status = Robot::Run(resources, [&](Robot& robot) {
        for (const win::DialogTemplate* t : shown) {
            robot.OnInterfaceThread([&] {
                dialogs.push_back(std::make_unique<ScriptedDialog>(t->id));
                dialogs.back()->Create(t->id);
            });
            const win::HWND dialog = robot.WaitForDialog(t->id);
            ExpectBuiltAsTemplate(robot, dialog, *t);
            ExpectTabOrder(robot, dialog, *t);
            robot.OnInterfaceThread([&] { dialogs.back()->DestroyWindow(); });
        }
        robot.OnInterfaceThread([] { win::AfxGetApp()->m_pMainWnd->DestroyWindow(); });
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(shown.size(), runTheProgramsOwn ? 7u : 4u);
}

TEST(TemplatesTest, OurTemplatesAreBuiltAsWritten) {
    CheckAll(PlatformTestResources(), false);
}

TEST(TemplatesTest, TheProgramsTemplatesAreBuiltAsWritten) {
    CheckAll(SetupResources(), true);
}

}  // namespace
