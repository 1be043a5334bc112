// The forms editors save SETUP.INI and SETUP.TXT in, each through a whole installation: the run
// installs the folder the publisher named and shows the texts the publisher wrote, in every form
// Setup reads; a file of LF line ends alone is one line, as the file format has it, and gets the
// validation's boxes.
#include <filesystem>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "install_run.h"
#include "tests/support/editor_encodings.h"
#include "tests/support/validation_messages.h"

namespace fs = std::filesystem;

namespace {

struct EncodingCase {
    const char* name;
    EditorForm form;
};

// Cases are named in the test list by their name alone.
void PrintTo(const EncodingCase& c, std::ostream* os) {
    *os << c.name;
}

const EncodingCase kInstallingCases[] = {
    {"Utf8", EditorForm::Utf8},       {"Utf8WithByteOrderMark", EditorForm::Utf8WithMark},
    {"Utf16Le", EditorForm::Utf16Le}, {"Utf16Be", EditorForm::Utf16Be},
    {"Latin1", EditorForm::Latin1},   {"CrLineEndsAlone", EditorForm::CrOnly},
};

const char kSource[] = "Données";
const char kWelcome[] = "Bienvenue à l'installation des Données";
const char kFinished[] = "Le livre est installé.";

// Every name and text holds a letter beyond ASCII: the source folder "Données" and the existing
// folder "Données" of the destination's path, named in the file's own form.
class EncodingRunTest : public InstallRunTest {
  protected:
    void WriteDelivery(const std::vector<std::string>& settings, EditorForm form) {
        Write(std::string(kSource) + "/a.txt", "a");
        Write(std::string(kSource) + "/Sub/b.txt", "b");
        fs::create_directories(m_home / "Données");
        std::vector<std::string> texts = InstallTexts();
        texts[0] = "OK";
        texts[5] = kWelcome;
        texts[14] = kFinished;
        Write("SETUP.INI", EditorBytes(settings, form));
        Write("SETUP.TXT", EditorBytes(texts, form));
    }

    static std::vector<std::string> Settings(const std::string& destination) {
        std::vector<std::string> settings = InstallSettings(destination);
        settings[0] = kSource;
        return settings;
    }
};

class InstallingEncodingTest : public EncodingRunTest,
                               public ::testing::WithParamInterface<EncodingCase> {};

TEST_P(InstallingEncodingTest, InstallsTheNamedFolderAndShowsTheTexts) {
    WriteDelivery(Settings("C:\\Données\\Livre"), GetParam().form);
    std::vector<win::testing::MessageBoxRecord> boxes;
    const int status = Run([&](Robot& robot) {
        const win::HWND welcome = robot.WaitForDialog(IDD_WELCOME);
        EXPECT_EQ(robot.ShownText(welcome, IDC_TEXT), kWelcome);
        EXPECT_EQ(robot.ShownText(welcome, win::IDOK), "OK");
        robot.Press(welcome, win::IDOK);
        const win::HWND destination = robot.WaitForDialog(IDD_DESTINATION);
        EXPECT_EQ(robot.ShownText(destination, IDC_DESTINATION_FOLDER), "C:\\Données\\Livre");
        robot.Press(destination, win::IDOK);
        boxes = robot.MessageBoxLog();  // a box here would keep the finished dialog away
        const win::HWND finished = robot.WaitForDialog(IDD_FINISHED);
        EXPECT_EQ(robot.ShownText(finished, IDC_TEXT), kFinished);
        boxes = robot.MessageBoxLog();
        robot.Press(finished, win::IDOK);
    });
    EXPECT_EQ(status, 1);
    for (const win::testing::MessageBoxRecord& box : boxes) {
        ADD_FAILURE() << "message box: " << box.shownText;
    }
    // Into the folder that was there, by its name on disk, not a second one of other bytes.
    EXPECT_EQ(ReadHome("Données/Livre/a.txt"), "a");
    EXPECT_EQ(ReadHome("Données/Livre/Sub/b.txt"), "b");
    EXPECT_EQ(std::distance(fs::directory_iterator(m_home), fs::directory_iterator()), 1);
}

INSTANTIATE_TEST_SUITE_P(Forms, InstallingEncodingTest, ::testing::ValuesIn(kInstallingCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Setup ends lines only at a CR: SETUP.INI is one setting 0 that holds the whole file, which the
// validation names, every other setting is empty, and the source folder of that name is missing.
TEST_F(EncodingRunTest, LfLineEndsAloneAreOneLine) {
    const std::vector<std::string> settings = Settings("C:\\Livre");
    WriteDelivery(settings, EditorForm::LfOnly);
    const std::string whole = editor_encodings::Joined(settings, "\n");
    const std::vector<std::string> expected = {
        M1(whole, "\n"),
        M2(""),
        M3(""),
        M5(""),
        M6(""),
        kM7,
        "The book's files are supposed to be in a directory named '" + whole +
            "'. Setup can't find this directory so it's exiting."};
    const int status = Run([&](Robot& robot) {
        AnswerStartupMessages(robot, expected.size() - 1);
        StartInstallation(robot);
        robot.WaitForMessageBox();
        robot.AnswerMessageBox(win::IDOK);
        std::vector<std::string> texts;
        for (const win::testing::MessageBoxRecord& box : robot.MessageBoxLog()) {
            texts.push_back(box.text);
        }
        EXPECT_EQ(texts, expected);
    });
    EXPECT_EQ(status, 1);
    EXPECT_FALSE(fs::exists(m_home / "Livre/a.txt"));
}

}  // namespace
