// The destination dialog: what Change makes of the folder picked, and the free-space check.
#include <filesystem>

#include "core/resource_ids.h"
#include "core/state.h"
#include "tests/support/file_bytes.h"
#include "ui_run.h"

namespace fs = std::filesystem;

namespace {

// One press of Change: pick the folder (relative to home, or "/" for the host root), or cancel.
struct Pick {
    enum Where { InHome, HostRoot, StartFolder, CancelPicker } where;
    const char* folder = "";
};

struct PickCase {
    const char* name;
    std::vector<Pick> picks;
    const char* expected;  // nullptr: the start folder on drive Z:
};

// Cases are named in the test list by their name alone.
void PrintTo(const PickCase& c, std::ostream* os) {
    *os << c.name;
}

const PickCase kPickCases[] = {
    {"CancelGivesTheDefault", {{Pick::CancelPicker}}, kDefaultDestination},
    {"CancelAfterAPickGivesTheDefault",
     {{Pick::InHome, "Other books"}, {Pick::CancelPicker}},
     kDefaultDestination},
    {"RootOfAnotherDriveGivesTheDefaultThere", {{Pick::HostRoot}}, "Z:\\Books\\Quorind"},
    {"RootOfTheSameDriveGivesTheDefault", {{Pick::InHome}}, kDefaultDestination},
    {"FolderGivesThatFolder", {{Pick::InHome, "Other books"}}, "C:\\Other books"},
    {"FolderBelowAFolder", {{Pick::InHome, "Other books/Quorind 2"}}, "C:\\Other books\\Quorind 2"},
    {"FolderOnAnotherDrive", {{Pick::StartFolder}}, nullptr},
    {"LastPickCounts", {{Pick::HostRoot}, {Pick::InHome, "Other books"}}, "C:\\Other books"},
};

class DestinationPickTest : public UiRunTest, public ::testing::WithParamInterface<PickCase> {};

TEST_P(DestinationPickTest, LabelAndDestinationFollowThePicker) {
    const PickCase& c = GetParam();
    fs::create_directories(m_home / "Other books" / "Quorind 2");
    WriteSettings(SettingsFor(kDefaultDestination));
    WriteTexts(MarkedTexts());
    const std::string expected = c.expected != nullptr ? c.expected : OnDriveZ(m_start);
    const int status = Run([&](Robot& robot) {
        robot.Press(robot.WaitForDialog(IDD_WELCOME), win::IDOK);
        const win::HWND destination = robot.WaitForDialog(IDD_DESTINATION);
        for (const Pick& pick : c.picks) {
            robot.Press(destination, IDC_DESTINATION_CHANGE);
            switch (pick.where) {
                case Pick::InHome:
                    robot.PickFolder((m_home / pick.folder).string());
                    break;
                case Pick::HostRoot:
                    robot.PickFolder("/");
                    break;
                case Pick::StartFolder:
                    robot.PickFolder(m_start.string());
                    break;
                case Pick::CancelPicker:
                    robot.CancelFileDialog();
                    break;
            }
            robot.WaitUntil([&] { return robot.IsEnabled(destination); }, "the picker closed");
        }
        EXPECT_EQ(robot.Text(destination, IDC_DESTINATION_FOLDER), expected);
        EXPECT_EQ(Destination(robot), expected);
        robot.Press(destination, win::IDCANCEL);
        robot.Press(robot.WaitForDialog(IDD_CANCEL_CONFIRM), win::IDOK);
    });
    EXPECT_EQ(status, 1);
}

INSTANTIATE_TEST_SUITE_P(Picks, DestinationPickTest, ::testing::ValuesIn(kPickCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Too little room: the dialog vanishes, the message with lines 16 and 15 (no icon, no owner),
// then the end. The destination lies on a file system with no free space at all.
struct SpaceCase {
    const char* name;
    int textLines;
    const char* caption;
    const char* text;
};

// Cases are named in the test list by their name alone.
void PrintTo(const SpaceCase& c, std::ostream* os) {
    *os << c.name;
}

const SpaceCase kSpaceCases[] = {
    {"LinesFromTheTexts", 27, "Text 15", "Text 16"},
    {"LinesMissingGivePlainEnglish", 15, "Not enough disk space",
     "There is not enough free space on the destination drive for the book's files. "
     "Setup is exiting."},
};

class FreeSpaceTest : public UiRunTest, public ::testing::WithParamInterface<SpaceCase> {};

TEST_P(FreeSpaceTest, TooLittleRoomEndsAfterTheMessage) {
    const SpaceCase& c = GetParam();
    WriteSettings(SettingsFor("Z:\\proc\\Quorind", "60000"));
    WriteTexts(MarkedTexts(static_cast<std::size_t>(c.textLines)));
    win::testing::MessageBoxRecord record;
    bool destinationGone = false;
    const int status = Run([&](Robot& robot) {
        robot.Press(robot.WaitForDialog(IDD_WELCOME), win::IDOK);
        const win::HWND destination = robot.WaitForDialog(IDD_DESTINATION);
        robot.Press(destination, win::IDOK);
        record = robot.WaitForMessageBox();
        destinationGone = !WindowExists(robot, destination);
        robot.AnswerMessageBox(win::IDOK);
    });
    EXPECT_EQ(status, 1);
    EXPECT_TRUE(destinationGone);
    EXPECT_EQ(record.caption, c.caption);
    EXPECT_EQ(record.text, c.text);
    EXPECT_EQ(record.type, win::MB_OK);
    EXPECT_FALSE(record.hasOwner);
}

INSTANTIATE_TEST_SUITE_P(Texts, FreeSpaceTest, ::testing::ValuesIn(kSpaceCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Enough room, or a query that fails: the installation starts instead of the message about
// free space. The tree is large enough for the progress dialog to be seen; the run is then
// ended by closing the backdrop.
struct RoomCase {
    const char* name;
    const char* destination;
    const char* size;
    std::size_t startupMessages;
};

// Cases are named in the test list by their name alone.
void PrintTo(const RoomCase& c, std::ostream* os) {
    *os << c.name;
}

const RoomCase kRoomCases[] = {
    {"SizeZeroAlwaysFits", "Z:\\proc\\Quorind", "0", 2},               // M5, M7
    {"SizeWithoutDigitsReadsAsZero", "Z:\\proc\\Quorind", "lots", 3},  // M4, M5, M7
    {"FailedQueryCountsAsRoom", "D:\\Quorind", "60000", 0},            // drive D: unmapped
};

class EnoughRoomTest : public UiRunTest, public ::testing::WithParamInterface<RoomCase> {};

TEST_P(EnoughRoomTest, InstallationStarts) {
    const RoomCase& c = GetParam();
    for (int i = 0; i < 2000; ++i) {
        WriteWholeFile(m_start / "Code" / ("listing" + std::to_string(i) + ".c"), "int x;\n");
    }
    WriteSettings(SettingsFor(c.destination, c.size));
    WriteTexts(MarkedTexts());
    std::size_t messagesAfterStartup = 0;
    const int status = Run([&](Robot& robot) {
        AnswerStartupMessages(robot, c.startupMessages);
        robot.Press(robot.WaitForDialog(IDD_WELCOME), win::IDOK);
        robot.Press(robot.WaitForDialog(IDD_DESTINATION), win::IDOK);
        robot.WaitForDialog(IDD_PROGRESS);
        // The free-space message (line 16) would come before the progress dialog. A
        // destination that cannot be written may bring its own message later: not counted.
        for (const win::testing::MessageBoxRecord& box : robot.MessageBoxLog()) {
            messagesAfterStartup += box.text == "Text 16";
        }
        win::HWND mainWnd = nullptr;
        robot.OnInterfaceThread([&] { mainWnd = g_hMainWnd; });
        robot.Close(mainWnd);
    });
    EXPECT_EQ(status, 1);
    EXPECT_EQ(messagesAfterStartup, 0u);
}

INSTANTIATE_TEST_SUITE_P(Sizes, EnoughRoomTest, ::testing::ValuesIn(kRoomCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
