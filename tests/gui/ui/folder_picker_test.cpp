// The folder picker: its title, OK text and hidden controls when configured, the platform's own
// dialog otherwise; and the current directory, which is the start folder again after it closes.
#include <algorithm>
#include <filesystem>

#include "core/resource_ids.h"
#include "platform/gui/file_dialog.h"
#include "ui_run.h"

namespace fs = std::filesystem;

namespace {

constexpr int kNameAndTypeControls[] = {win::stc3, win::edt1, win::stc2, win::cmb1};

struct PickerCase {
    const char* name;
    bool withSettings;
    int textLines;  // -1: no SETUP.TXT
    std::size_t startupMessages;
    bool configured;    // title, OK text and hidden controls expected
    const char* title;  // when configured
    bool pickWithOk;    // else Cancel
};

// Cases are named in the test list by their name alone.
void PrintTo(const PickerCase& c, std::ostream* os) {
    *os << c.name;
}

const PickerCase kCases[] = {
    {"ConfiguredOk", true, 27, 0, true, "Text 23", true},
    {"ConfiguredCancel", true, 27, 0, true, "Text 23", false},
    {"TitleLineMissing", true, 23, 0, true, "Choose the folder for the book's files", true},
    {"TextsMissingOk", true, -1, 1, false, nullptr, true},
    {"SettingsMissingCancel", false, 27, 1, false, nullptr, false},
};

class FolderPickerTest : public UiRunTest, public ::testing::WithParamInterface<PickerCase> {};

TEST_P(FolderPickerTest, ShowsFoldersAndLeavesTheCurrentDirectory) {
    const PickerCase& c = GetParam();
    fs::create_directories(m_home / "Books");
    if (c.withSettings) {
        WriteSettings(SettingsFor(kDefaultDestination));
    }
    if (c.textLines >= 0) {
        WriteTexts(MarkedTexts(static_cast<std::size_t>(c.textLines)));
    }
    std::string before;
    std::string after;
    std::string label;
    const int status = Run([&](Robot& robot) {
        AnswerStartupMessages(robot, c.startupMessages);
        robot.Press(robot.WaitForDialog(IDD_WELCOME), win::IDOK);
        const win::HWND destination = robot.WaitForDialog(IDD_DESTINATION);
        before = CurrentDirectory(robot);
        robot.Press(destination, IDC_DESTINATION_CHANGE);
        robot.WaitForFileDialog();
        EXPECT_FALSE(robot.IsEnabled(destination));
        // The start folder holds SETUP.INI, SETUP.TXT and Code: only the folder is listed, once
        // the dialog has read the folder (it does so in the background).
        robot.WaitUntil([&] { return !robot.FileDialogEntries().empty(); }, "the folder is read");
        EXPECT_EQ(robot.FileDialogEntries(), std::vector<std::string>{"Code"});
        robot.Screenshot(FileDialogWindow(robot), std::string("folder-picker-") + c.name);
        if (c.configured) {
            EXPECT_EQ(robot.FileDialogTitle(), c.title);
            EXPECT_EQ(robot.FileDialogOkText(), "Text 0");
            for (int id : kNameAndTypeControls) {
                EXPECT_FALSE(robot.FileDialogControlVisible(id)) << id;
            }
        } else {
            EXPECT_NE(robot.FileDialogTitle(), "Text 23");
            EXPECT_NE(robot.FileDialogOkText(), "Text 0");
            for (int id : kNameAndTypeControls) {
                EXPECT_TRUE(robot.FileDialogControlVisible(id)) << id;
            }
        }
        EXPECT_TRUE(robot.FileDialogControlVisible(win::IDOK));
        if (c.pickWithOk) {
            robot.PickFolder((m_home / "Books").string());
        } else {
            robot.CancelFileDialog();
        }
        robot.WaitUntil([&] { return robot.IsEnabled(destination); }, "the picker closed");
        after = CurrentDirectory(robot);
        label = robot.Text(destination, IDC_DESTINATION_FOLDER);
        robot.Press(destination, win::IDCANCEL);
        robot.Press(robot.WaitForDialog(IDD_CANCEL_CONFIRM), win::IDOK);
    });
    EXPECT_EQ(status, 1);
    EXPECT_EQ(before, OnDriveZ(m_start));
    EXPECT_EQ(after, before);
    if (c.pickWithOk) {
        EXPECT_EQ(label, "C:\\Books");
    }
}

INSTANTIATE_TEST_SUITE_P(Configurations, FolderPickerTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// With the keyboard alone: the focus starts in the folder list, the arrow keys move through
// it, and Tab reaches OK and Cancel on every round before it comes back to the list.
class FolderPickerKeysTest : public UiRunTest {};

TEST_F(FolderPickerKeysTest, FocusStartsInTheListAndTabReachesOkAndCancel) {
    WriteSettings(SettingsFor(kDefaultDestination));
    WriteTexts(MarkedTexts(27));
    for (const char* name : {"Alpha", "Beta", "Gamma"}) {
        fs::create_directories(m_start / "Code" / name);
    }
    const int status = Run([&](Robot& robot) {
        robot.Press(robot.WaitForDialog(IDD_WELCOME), win::IDOK);
        const win::HWND destination = robot.WaitForDialog(IDD_DESTINATION);
        robot.Press(destination, IDC_DESTINATION_CHANGE);
        robot.WaitForFileDialog();
        robot.WaitUntil([&] { return !robot.FileDialogEntries().empty(); }, "the folder is read");
        const win::HWND picker = FileDialogWindow(robot);
        EXPECT_EQ(robot.FileDialogFocus(), "FolderList");
        // Into Code, then down through its folders.
        robot.Key(picker, "Down");
        EXPECT_EQ(robot.FileDialogCurrentEntry(), "Code");
        robot.Key(picker, "Return");
        robot.WaitUntil([&] { return robot.FileDialogEntries().size() == 3; }, "Code is shown");
        EXPECT_EQ(robot.FileDialogFocus(), "FolderList");
        robot.Key(picker, "Down");
        robot.Key(picker, "Down");
        EXPECT_EQ(robot.FileDialogCurrentEntry(), "Beta");
        for (int round = 0; round < 2; ++round) {
            std::vector<std::string> stops;
            for (int i = 0; i < 20; ++i) {
                robot.Key(picker, "Tab");
                stops.push_back(robot.FileDialogFocus());
                if (stops.back() == "FolderList") {
                    break;
                }
            }
            EXPECT_EQ(stops.back(), "FolderList") << "round " << round;
            EXPECT_NE(std::find(stops.begin(), stops.end(), "OK"), stops.end()) << round;
            EXPECT_NE(std::find(stops.begin(), stops.end(), "Cancel"), stops.end()) << round;
            EXPECT_EQ(std::find(stops.begin(), stops.end(), ""), stops.end())
                << "the focus is always somewhere to be seen";
        }
        robot.CancelFileDialog();
        robot.WaitUntil([&] { return robot.IsEnabled(destination); }, "the picker closed");
        robot.Press(destination, win::IDCANCEL);
        robot.Press(robot.WaitForDialog(IDD_CANCEL_CONFIRM), win::IDOK);
    });
    EXPECT_EQ(status, 1);
}

}  // namespace
