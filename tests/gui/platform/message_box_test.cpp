// Message boxes through the one gateway: caption (the application's title unless given),
// text with its line breaks, the icon the type names (AfxMessageBox adds the exclamation icon
// to a type without one), the owner the framework picks, and the button pressed.
#include "platform_run.h"

namespace {

// Each case opens one box by one of several calls, and the robot compares the box's record with
// the expected one, then answers it. Show makes the call and blocks until the answer, which it
// returns into a shared result that starts at -1. The script waits for that result to change
// before it looks up the main window again and closes it, which ends the run.
enum class Call { AfxBeforeMain, Afx, NoOwner, OfMainWindow };

struct BoxCase {
    const char* name;
    Call call;
    const char* text;
    win::UINT type;
    int answer;
    // Expected.
    const char* caption;  // nullptr: the application's title
    // The text as displayed, in UTF-8, while text holds the bytes passed in.
    const char* shown;
    win::UINT shownType;
    bool hasOwner;
};

// Cases are named in the test list by their name alone.
void PrintTo(const BoxCase& c, std::ostream* os) {
    *os << c.name;
}

constexpr char kTitle[] = "gui_platform_message_box_test";

// An Afx box without an icon gets one by its buttons: MB_OK gains the exclamation icon, MB_YESNO
// the question icon. The last case passes single-byte text, where E9 is shown as C3 A9. A hex
// escape runs on while hex digits follow, so the character after each one matters: here a blank or
// "m" ends it.
const BoxCase kCases[] = {
    {"AfxBeforeTheMainWindowHasNoOwner", Call::AfxBeforeMain, "Setup.ini is missing.", win::MB_OK,
     win::IDOK, nullptr, "Setup.ini is missing.", win::MB_OK | win::MB_ICONEXCLAMATION, false},
    {"AfxAddsTheExclamationIcon", Call::Afx, "First line\nSecond line", win::MB_OK, win::IDOK,
     nullptr, "First line\nSecond line", win::MB_OK | win::MB_ICONEXCLAMATION, true},
    {"AfxKeepsTheStopIcon", Call::Afx, "Stop.", win::MB_OK | win::MB_ICONSTOP, win::IDOK, nullptr,
     "Stop.", win::MB_OK | win::MB_ICONSTOP, true},
    {"AfxYesNoGetsTheQuestionIcon", Call::Afx, "Go on?", win::MB_YESNO, win::IDNO, nullptr,
     "Go on?", win::MB_YESNO | win::MB_ICONQUESTION, true},
    {"NoOwnerKeepsItsTypeAndCaption", Call::NoOwner, "Too little room.", win::MB_OK, win::IDOK,
     "Disk space", "Too little room.", win::MB_OK, false},
    {"OfAWindowWithoutCaptionTakesTheTitle", Call::OfMainWindow, "caf\xE9 cr\xE8me", win::MB_OK,
     win::IDOK, nullptr, "caf\xC3\xA9 cr\xC3\xA8me", win::MB_OK, true},
};

class MessageBoxTest : public ::testing::TestWithParam<BoxCase> {};

// The two Afx cases make the same call; they differ in when the test runs it.
int Show(const BoxCase& c) {
    switch (c.call) {
        case Call::AfxBeforeMain:
        case Call::Afx:
            return win::AfxMessageBox(c.text, c.type);
        case Call::NoOwner:
            return win::MessageBox(nullptr, c.text, c.caption, c.type);
        case Call::OfMainWindow:
            return win::AfxGetApp()->m_pMainWnd->MessageBox(c.text, {}, c.type);
    }
    return -1;
}

TEST_P(MessageBoxTest, ShownAsTheTypeSaysAndAnswered) {
    const BoxCase& c = GetParam();
    ScriptedApp app;
    // No button id is negative, so -1 stands for "not answered yet".
    int result = -1;
    if (c.call == Call::AfxBeforeMain) {
        app.beforeMain = [&] { result = Show(c); };
    } else {
        app.start = [&] { result = Show(c); };
    }
    const int status = RunPlatform(app, [&](Robot& robot) {
        const win::testing::MessageBoxRecord box = robot.WaitForMessageBox();
        EXPECT_EQ(box.caption, c.caption != nullptr ? c.caption : kTitle);
        EXPECT_EQ(box.text, c.text);
        EXPECT_EQ(box.shownText, c.shown);
        EXPECT_EQ(box.type, c.shownType);
        EXPECT_EQ(box.hasOwner, c.hasOwner);
        // Zero both without an owner and with the main window as owner, since that is not made
        // from a dialog template.
        EXPECT_EQ(box.ownerTemplate, 0u);
        if (c.hasOwner) {
            EXPECT_FALSE(robot.IsEnabled(MainWindow(robot))) << "the owner waits behind it";
        }
        robot.AnswerMessageBox(c.answer);
        // The answer is sent before the blocked call has returned, so wait for its result before
        // going on.
        robot.WaitUntil([&] { return result != -1; }, "the box is answered");
        EXPECT_EQ(robot.MessageBoxLog().size(), 1u);
        // Looked up afresh after the answer, because in the case before the main window there was
        // none while the box was open.
        const win::HWND main = MainWindow(robot);
        EXPECT_TRUE(robot.IsEnabled(main));
        robot.Close(main);
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(result, c.answer);
}

INSTANTIATE_TEST_SUITE_P(Boxes, MessageBoxTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
