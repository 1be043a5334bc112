// The dialog keys, typed as key events: Enter presses the focused or else the default button,
// Escape sends Cancel (also without a Cancel button), "&" gives a working mnemonic with and
// without Alt, Tab walks the tab stops in template order. Focus starts on the first tab stop.
#include <vector>

#include "platform_run.h"

namespace {

// What this test's OnCancel ends the OK-only dialog with: neither IDOK nor IDCANCEL.
constexpr int kOnCancelResult = 77;

struct KeyCase {
    const char* name;
    win::UINT templateId;
    int firstFocus;  // the control that has the focus when the dialog opens
    std::vector<const char*> keys;
    int result;  // what DoModal returns, the exit status of the run
    int cancelCalls;
};

// Cases are named in the test list by their name alone.
void PrintTo(const KeyCase& c, std::ostream* os) {
    *os << c.name;
}

const KeyCase kCases[] = {
    {"ReturnPressesTheDefaultButton", kQuestion, win::IDOK, {"Return"}, win::IDOK, 0},
    {"EnterOnTheKeypadToo", kQuestion, win::IDOK, {"Enter"}, win::IDOK, 0},
    {"EscapeSendsCancel", kQuestion, win::IDOK, {"Escape"}, win::IDCANCEL, 1},
    {"EscapeWithoutACancelButtonCallsOnCancel", kOkOnly, win::IDOK, {"Escape"}, kOnCancelResult, 1},
    {"AltAndTheMnemonicPressItsButton", kQuestion, win::IDOK, {"Alt+A"}, kAgain, 0},
    {"TheMnemonicAloneOnAButtonPressesItsButton", kQuestion, win::IDOK, {"A"}, kAgain, 0},
    {"TabThenReturnPressesTheNextStop", kQuestion, win::IDOK, {"Tab", "Return"}, win::IDCANCEL, 1},
    {"TwoTabsReachTheThirdStop", kQuestion, win::IDOK, {"Tab", "Tab", "Return"}, kAgain, 0},
    {"TabWrapsToTheFirstStop", kQuestion, win::IDOK, {"Tab", "Tab", "Tab", "Return"}, win::IDOK, 0},
    {"ShiftTabGoesBack", kQuestion, win::IDOK, {"Shift+Tab", "Return"}, kAgain, 0},
    {"ALabelsMnemonicMovesToTheNextStop",
     kGrouped,
     kChange,
     {"Tab", "Alt+N", "Return"},
     kChange,
     0},
    {"WithoutDefaultButtonReturnPressesTheFocusedOne",
     kProgress,
     win::IDCANCEL,
     {"Return"},
     win::IDCANCEL,
     1},
};

class KeysTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeysTest, KeyDoesWhatThePlatformDoes) {
    const KeyCase& c = GetParam();
    ScriptedApp app;
    int cancelCalls = -1;
    app.start = [&] {
        ScriptedDialog dialog(c.templateId);
        dialog.OnButton(kAgain, [&] { dialog.EndDialog(kAgain); });
        dialog.OnButton(kChange, [&] { dialog.EndDialog(kChange); });
        if (c.templateId == kOkOnly) {
            dialog.cancel = [&] { dialog.EndDialog(kOnCancelResult); };
        }
        app.exitStatus = static_cast<int>(dialog.DoModal());
        cancelCalls = dialog.cancelCalls;
        win::AfxGetApp()->m_pMainWnd->DestroyWindow();
    };
    const int status = RunPlatform(app, [&](Robot& robot) {
        const win::HWND dialog = robot.WaitForDialog(c.templateId);
        EXPECT_TRUE(robot.HasFocus(dialog, c.firstFocus));
        for (const char* key : c.keys) {
            robot.Key(dialog, key);
        }
    });
    EXPECT_EQ(status, c.result);
    EXPECT_EQ(cancelCalls, c.cancelCalls);
}

INSTANTIATE_TEST_SUITE_P(Keys, KeysTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
