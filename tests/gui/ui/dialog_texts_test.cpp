// The welcome, destination and cancel-confirmation dialogs show their SETUP.TXT lines, or their
// template's placeholders without the configuration; Cancel answered with Cancel keeps the
// destination dialog, answered with OK ends the program.
#include <map>

#include "core/resource_ids.h"
#include "ui_run.h"

namespace {

using Texts = std::map<int, std::string>;  // control id (0: caption) to text
// 0 is none of the control ids used in the tables below, so the caption can share a map with the
// controls.
constexpr int kCaption = 0;

const char kDefaultTitle[] = "This is the default title";

// One configuration and what the three dialogs must show under it. The flags decide which files
// are written, and startupMessages how many boxes have to be answered before the welcome dialog is
// awaited.
struct TextsCase {
    const char* name;
    bool withSettings;
    int textLines;  // lines of SETUP.TXT; -1: no file
    std::size_t startupMessages;
    Texts welcome;
    Texts destination;
    Texts confirmation;
};

// Cases are named in the test list by their name alone.
void PrintTo(const TextsCase& c, std::ostream* os) {
    *os << c.name;
}

// The placeholder tables serve both cases with a missing file: losing either SETUP.INI or
// SETUP.TXT is expected to bring back the template's text everywhere, even where the other file is
// complete.
const Texts kWelcomePlaceholders = {
    {kCaption, kDefaultTitle}, {IDC_TEXT, "This is the default welcome text."}, {win::IDOK, "OK"}};
const Texts kDestinationPlaceholders = {{kCaption, kDefaultTitle},
                                        {IDC_TEXT, "This is the default text"},
                                        {IDC_DESTINATION_FOLDER, "This is the default location"},
                                        {win::IDOK, "OK"},
                                        {win::IDCANCEL, "Cancel"},
                                        {IDC_DESTINATION_CHANGE, "Change"}};
const Texts kConfirmationPlaceholders = {{kCaption, kDefaultTitle},
                                         {IDC_TEXT, "This is the default \"Cancel\" text"},
                                         {win::IDOK, "OK"},
                                         {win::IDCANCEL, "Cancel"}};

// The number in "Text n" is the index of the line, so each entry shows which line feeds which
// control: 0 and 1 the OK and Cancel buttons, then a caption and text pair for each dialog, 4 and
// 5, 6 and 7, 8 and 9. With 7 lines the last is "Text 6": the destination dialog gets its caption
// from the file but its text from the template, and the confirmation keeps both placeholders.
const TextsCase kCases[] = {
    {"Configured",
     true,
     27,
     0,
     {{kCaption, "Text 4"}, {IDC_TEXT, "Text 5"}, {win::IDOK, "Text 0"}},
     {{kCaption, "Text 6"},
      {IDC_TEXT, "Text 7"},
      {IDC_DESTINATION_FOLDER, kDefaultDestination},
      {win::IDOK, "Text 0"},
      {win::IDCANCEL, "Text 1"},
      {IDC_DESTINATION_CHANGE, "Change"}},
     {{kCaption, "Text 8"},
      {IDC_TEXT, "Text 9"},
      {win::IDOK, "Text 0"},
      {win::IDCANCEL, "Text 1"}}},
    {"TextsMissing", true, -1, 1, kWelcomePlaceholders, kDestinationPlaceholders,
     kConfirmationPlaceholders},
    {"SettingsMissing", false, 27, 1, kWelcomePlaceholders, kDestinationPlaceholders,
     kConfirmationPlaceholders},
    // A line that the file does not have keeps the template's text.
    {"TextsEndAfterLine6",
     true,
     7,
     0,
     {{kCaption, "Text 4"}, {IDC_TEXT, "Text 5"}, {win::IDOK, "Text 0"}},
     {{kCaption, "Text 6"},
      {IDC_TEXT, "This is the default text"},
      {IDC_DESTINATION_FOLDER, kDefaultDestination},
      {win::IDOK, "Text 0"},
      {win::IDCANCEL, "Text 1"}},
     {{kCaption, kDefaultTitle},
      {IDC_TEXT, "This is the default \"Cancel\" text"},
      {win::IDOK, "Text 0"},
      {win::IDCANCEL, "Text 1"}}},
};

// Checks only the controls listed in the map; one left out, such as Change in the last case, goes
// unchecked. A mismatch does not stop the loop, so one run reports every wrong control.
void ExpectTexts(Robot& robot, win::HWND dialog, const Texts& expected, const char* what) {
    for (const auto& [id, text] : expected) {
        const std::string shown = id == kCaption ? robot.Caption(dialog) : robot.Text(dialog, id);
        EXPECT_EQ(shown, text) << what << ", control " << id;
    }
}

class DialogTextsTest : public UiRunTest, public ::testing::WithParamInterface<TextsCase> {};

TEST_P(DialogTextsTest, EachDialogShowsItsLinesAndCancelAsksFirst) {
    const TextsCase& c = GetParam();
    if (c.withSettings) {
        WriteSettings(SettingsFor(kDefaultDestination));
    }
    // -1 leaves the file out altogether, while 0 would write an empty one.
    if (c.textLines >= 0) {
        WriteTexts(MarkedTexts(static_cast<std::size_t>(c.textLines)));
    }
    // Keeps the screenshots of the different cases apart.
    const std::string suffix = std::string("-") + c.name;
    const int status = Run([&](Robot& robot) {
        // The message boxes come before the welcome dialog, so they must be answered before it is
        // awaited.
        AnswerStartupMessages(robot, c.startupMessages);

        const win::HWND welcome = robot.WaitForDialog(IDD_WELCOME);
        ExpectTexts(robot, welcome, c.welcome, "welcome");
        EXPECT_EQ(robot.OwnerTemplate(welcome), 0);
        robot.Screenshot(welcome, "welcome" + suffix);
        robot.Key(welcome, "Escape");  // does nothing
        EXPECT_TRUE(WindowExists(robot, welcome));
        // Return takes the place of a press on OK and moves on to the destination dialog.
        robot.Key(welcome, "Return");

        const win::HWND destination = robot.WaitForDialog(IDD_DESTINATION);
        EXPECT_FALSE(WindowExists(robot, welcome));
        ExpectTexts(robot, destination, c.destination, "destination");
        EXPECT_EQ(robot.OwnerTemplate(destination), 0);
        robot.Screenshot(destination, "destination" + suffix);

        robot.Press(destination, win::IDCANCEL);
        // Not const, because the confirmation is opened a second time below and then has a new
        // handle.
        win::HWND confirmation = robot.WaitForDialog(IDD_CANCEL_CONFIRM);
        ExpectTexts(robot, confirmation, c.confirmation, "confirmation");
        EXPECT_EQ(robot.OwnerTemplate(confirmation), static_cast<int>(IDD_DESTINATION));
        // The owner is disabled while the confirmation is open, and must be enabled again after it
        // is cancelled.
        EXPECT_FALSE(robot.IsEnabled(destination));
        robot.Screenshot(confirmation, "cancel-confirmation" + suffix);
        robot.Press(confirmation, win::IDCANCEL);
        // Without this wait the checks below could run while the confirmation is still closing and
        // its owner still disabled.
        robot.WaitForDialogGone(IDD_CANCEL_CONFIRM);
        EXPECT_TRUE(WindowExists(robot, destination));
        EXPECT_TRUE(robot.IsEnabled(destination));
        // The same table as before: a cancelled confirmation must leave the texts and the folder
        // as they were.
        ExpectTexts(robot, destination, c.destination, "destination after Cancel");

        // Unlike in the welcome dialog, Escape acts here: it asks for confirmation just as the
        // Cancel button does.
        robot.Key(destination, "Escape");
        confirmation = robot.WaitForDialog(IDD_CANCEL_CONFIRM);
        robot.Press(confirmation, win::IDOK);
    });
    EXPECT_EQ(status, 1);
}

INSTANTIATE_TEST_SUITE_P(Configurations, DialogTextsTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// An ampersand in line 0 underlines the next character of every OK button, and Alt with that
// character presses the button.
using MnemonicTest = UiRunTest;

TEST_F(MnemonicTest, AmpersandInLineZeroPressesOk) {
    WriteSettings(SettingsFor(kDefaultDestination));
    std::vector<std::string> texts = MarkedTexts();
    texts[0] = "O&kay";
    WriteTexts(texts);
    bool confirmationShown = false;
    const int status = Run([&](Robot& robot) {
        const win::HWND welcome = robot.WaitForDialog(IDD_WELCOME);
        // The text is read back with its ampersand; that it works as a mnemonic is shown by the
        // key press that follows.
        EXPECT_EQ(robot.Text(welcome, win::IDOK), "O&kay");
        robot.Key(welcome, "Alt+K");
        const win::HWND destination = robot.WaitForDialog(IDD_DESTINATION);
        robot.Press(destination, win::IDCANCEL);
        const win::HWND confirmation = robot.WaitForDialog(IDD_CANCEL_CONFIRM);
        EXPECT_EQ(robot.Text(confirmation, win::IDOK), "O&kay");
        // Set before the last key, because that key ends the program; it shows that the scenario
        // got as far as the confirmation.
        confirmationShown = true;
        robot.Key(confirmation, "Alt+K");  // confirms: the program ends
    });
    EXPECT_TRUE(confirmationShown);
    EXPECT_EQ(status, 1);
}

}  // namespace
