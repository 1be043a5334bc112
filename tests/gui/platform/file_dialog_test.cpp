// The file dialog as the folder picker uses it: the record's title, filter and initial name;
// its controls reached by their original ids from OnInitDialog; OnFileNameOK when OK is
// pressed, with a name that names no file; the process's current directory following the
// folder shown and put back on close with OFN_NOCHANGEDIR.
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>

#include "platform/gui/file_dialog.h"
#include "platform/kernel/files.h"
#include "platform/kernel/paths.h"
#include "platform_run.h"
#include "tests/support/scratch_folder.h"

namespace fs = std::filesystem;

namespace {

// These tests run a real file dialog inside a scripted program while a robot reads its controls
// and then picks a folder or cancels. PickerDialog sets the dialog up and records what it sees
// when OK is pressed; the test body notes the current directory before and after DoModal. The
// fixture builds a fresh folder tree for each test and makes its "start" folder current, so
// expected paths are built from the scratch root. Results pass from the dialog to the checks
// through locals captured by reference, which must outlive RunPlatform.
constexpr char kNoFiles[] = "No Files\0hqojodjJust show directories.qwz\0";

// The path comes back in the platform's own form, so the tests compare it with win::WindowsPath of
// a real path, not with the real path itself. The zeroed buffer gives an empty string if nothing
// is written to it.
std::string CurrentDirectory() {
    char buffer[win::MAX_PATH] = {};
    win::GetCurrentDirectory(win::MAX_PATH, buffer);
    return buffer;
}

class PickerDialog : public win::CFileDialog {
  public:
    explicit PickerDialog(win::DWORD extraFlags)
        : CFileDialog(win::TRUE, "bmp", "glimp is a bozo.zyx",
                      win::OFN_HIDEREADONLY | win::OFN_OVERWRITEPROMPT) {
        m_ofn.lpstrTitle = "Pick a folder";
        // A filter is a list of label and pattern pairs, each string ended by a NUL and the list
        // by one more. The literal writes one NUL after the pattern and the compiler adds the
        // other. The array is static, so the stored pointer stays good for the dialog's whole
        // life.
        m_ofn.lpstrFilter = kNoFiles;
        // Added to the flags given to the base constructor, which stay set.
        m_ofn.Flags |= extraFlags;
    }
    std::vector<std::string> seen;  // the current directory at each OnFileNameOK
    std::string nameAtOk;

  protected:
    win::BOOL OnInitDialog() override {
        // The base class goes first, and its result is what the dialog gets back in the end.
        const win::BOOL result = CFileDialog::OnInitDialog();
        // The standard controls belong to the parent of this window, so ids are looked up there.
        // Each id must name a control, since the returned pointer is used at once.
        win::CWnd* platform = GetParent();
        for (int id : {win::stc3, win::edt1, win::stc2, win::cmb1, win::stc2}) {
            platform->GetDlgItem(id)->ShowWindow(win::SW_HIDE);
        }
        platform->GetDlgItem(win::IDOK)->SetWindowText("&Choose");
        CenterWindow(nullptr);
        return result;
    }
    // FALSE accepts the name and lets the dialog close; a nonzero value would keep it open. The
    // directory is noted here because OFN_NOCHANGEDIR puts it back before DoModal returns.
    win::BOOL OnFileNameOK() override {
        seen.push_back(CurrentDirectory());
        nameAtOk = GetPathName();
        return win::FALSE;
    }
};

struct PickCase {
    const char* name;
    win::DWORD flags;
    bool pick;
    // Selects the expected directory after DoModal: true for "start", false for "Target".
    bool directoryPutBack;
};

// Cases are named in the test list by their name alone.
void PrintTo(const PickCase& c, std::ostream* os) {
    *os << c.name;
}

// OFN_NOVALIDATE is set in each case, so the flag that varies is OFN_NOCHANGEDIR. It is tried with
// OK and with Cancel; the last case leaves it out and expects the process to stay in the picked
// folder.
const PickCase kCases[] = {
    {"OkWithNoChangeDir", win::OFN_NOCHANGEDIR | win::OFN_NOVALIDATE, true, true},
    {"CancelWithNoChangeDir", win::OFN_NOCHANGEDIR | win::OFN_NOVALIDATE, false, true},
    {"OkWithoutNoChangeDirStaysInTheFolder", win::OFN_NOVALIDATE, true, false},
};

class FileDialogTest : public ::testing::TestWithParam<PickCase> {
  protected:
    void SetUp() override {
        m_scratch.emplace("platform-picker");
        m_root = m_scratch->Path();
        fs::create_directories(m_root / "start" / "Inside");
        fs::create_directories(m_root / "Target" / "Deeper");
        // Names that the filter's pattern would match if its blanks separated patterns.
        for (const char* file : {"show", "directories.qwz", "notes.txt"}) {
            std::ofstream(m_root / "Target" / file) << "x";
        }
        setenv("HOME", m_root.c_str(), 1);
        // Saved before the change, so that TearDown can go back to it.
        m_previous = fs::current_path();
        fs::current_path(m_root / "start");
    }
    void TearDown() override {
        // Leave the scratch tree before letting go of it: a case may have left the process inside
        // "Target".
        fs::current_path(m_previous);
        m_scratch.reset();
    }
    std::optional<ScratchFolder> m_scratch;
    fs::path m_root;
    fs::path m_previous;
};

TEST_P(FileDialogTest, CurrentDirectoryFollowsTheFolderShown) {
    const PickCase& c = GetParam();
    ScriptedApp app;
    PickerDialog* picker = nullptr;
    win::INT_PTR result = 0;
    std::string before;
    std::string after;
    app.start = [&] {
        before = CurrentDirectory();
        PickerDialog dialog(c.flags);
        picker = &dialog;
        result = dialog.DoModal();
        after = CurrentDirectory();
        picker = nullptr;
        EXPECT_EQ(dialog.seen.size(), c.pick ? 1u : 0u);
        // front() on an empty vector is undefined, so a missing OK call fails the size check above
        // and stops there.
        if (c.pick && !dialog.seen.empty()) {
            EXPECT_EQ(dialog.seen.front(), win::WindowsPath((m_root / "Target").string()));
            EXPECT_EQ(dialog.nameAtOk,
                      win::WindowsPath((m_root / "Target" / "glimp is a bozo.zyx").string()));
        }
        win::AfxGetApp()->m_pMainWnd->DestroyWindow();
    };
    const int status = RunPlatform(app, [&](Robot& robot) {
        robot.WaitForFileDialog();
        EXPECT_EQ(robot.FileDialogTitle(), "Pick a folder");
        EXPECT_EQ(robot.FileDialogOkText(), "&Choose");
        for (int id : {win::stc3, win::edt1, win::stc2, win::cmb1}) {
            EXPECT_FALSE(robot.FileDialogControlVisible(id)) << id;
        }
        EXPECT_TRUE(robot.FileDialogControlVisible(win::IDOK));
        // It opens on the current directory, and lists its folders.
        robot.WaitUntil(
            [&] {
                // Kept in one local so that begin and end come from the same vector.
                const auto entries = robot.FileDialogEntries();
                return std::find(entries.begin(), entries.end(), "Inside") != entries.end();
            },
            "the start folder's folder is listed");
        std::string shown;
        // The current directory belongs to the whole process; reading it on the interface thread
        // keeps the read from overlapping the dialog's own work there.
        robot.OnInterfaceThread([&] { shown = CurrentDirectory(); });
        EXPECT_EQ(shown, win::WindowsPath((m_root / "start").string()));
        if (!c.pick) {
            robot.CancelFileDialog();
            return;
        }
        robot.PickFolder((m_root / "Target").string());
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(result, c.pick ? win::IDOK : win::IDCANCEL);
    EXPECT_EQ(before, win::WindowsPath((m_root / "start").string()));
    EXPECT_EQ(after, c.directoryPutBack ? before : win::WindowsPath((m_root / "Target").string()));
}

INSTANTIATE_TEST_SUITE_P(Picks, FileDialogTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The filter's one pattern matches no file: only the folders are listed.
class FileDialogFilterTest : public FileDialogTest {};

// The fixture derives from a parameterised one, but TEST_F supplies no parameter, so GetParam must
// not be called here.
TEST_F(FileDialogFilterTest, OnlyFoldersAreListed) {
    ScriptedApp app;
    app.start = [&] {
        PickerDialog dialog(win::OFN_NOCHANGEDIR);
        // Relative to the current directory "start", whose sibling is "Target".
        dialog.m_ofn.lpstrInitialDir = "..\\Target";
        dialog.DoModal();
        win::AfxGetApp()->m_pMainWnd->DestroyWindow();
    };
    const int status = RunPlatform(app, [&](Robot& robot) {
        robot.WaitForFileDialog();
        robot.WaitUntil([&] { return !robot.FileDialogEntries().empty(); }, "the folder is read");
        // An exact match: "show", "directories.qwz" or "notes.txt" in the list would fail it.
        EXPECT_EQ(robot.FileDialogEntries(), std::vector<std::string>{"Deeper"});
        robot.CancelFileDialog();
    });
    EXPECT_EQ(status, 0);
}

}  // namespace
