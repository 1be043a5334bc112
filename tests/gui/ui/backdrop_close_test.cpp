// Closing the backdrop while the copy runs: the copy is cancelled, the worker is released from
// any question it waits on and joined, and the program ends with status 1 without a final
// dialog.
#include <filesystem>

#include "core/resource_ids.h"
#include "core/state.h"
#include "platform/kernel/threads.h"
#include "tests/support/file_bytes.h"
#include "ui_run.h"

namespace fs = std::filesystem;

namespace {

// Together 20 * 200 = 4000 listings; with "A first.txt" a complete copy would hold 4001 files.
constexpr int kFolders = 20;
constexpr int kFilesPerFolder = 200;

// Counts regular files at every depth. A folder that was never created counts as 0, where the
// iterator alone would throw.
std::size_t CountFiles(const fs::path& folder) {
    std::size_t count = 0;
    if (fs::exists(folder)) {
        for (const auto& entry : fs::recursive_directory_iterator(folder)) {
            count += entry.is_regular_file();
        }
    }
    return count;
}

enum class CloseWhen { Copying, QuestionOpen, ConfirmationOpen, MessageBoxOpen };

struct CloseCase {
    const char* name;
    CloseWhen when;
};

// Cases are named in the test list by their name alone.
void PrintTo(const CloseCase& c, std::ostream* os) {
    *os << c.name;
}

class BackdropCloseTest : public UiRunTest, public ::testing::WithParamInterface<CloseCase> {
  protected:
    // The base class goes first, because it sets the folders that the lines below write into.
    void SetUp() override {
        UiRunTest::SetUp();
        // Folder names sort after "A first.txt", which the copy therefore meets first.
        WriteWholeFile(m_start / "Code" / "A first.txt", "the book's version");
        for (int d = 0; d < kFolders; ++d) {
            // Starting at 10 keeps two digits in every name, "Chapter 10" to "Chapter 29", so that
            // sorting by text is also sorting by number.
            const fs::path folder = m_start / "Code" / ("Chapter " + std::to_string(10 + d));
            fs::create_directories(folder);
            for (int f = 0; f < kFilesPerFolder; ++f) {
                WriteWholeFile(folder / ("listing" + std::to_string(f) + ".c"),
                               std::string(512, 'x'));
            }
        }
        WriteSettings(SettingsFor(kDefaultDestination));
        WriteTexts(MarkedTexts());
        // The host side of the destination: the question case plants its file here, and the copied
        // files are counted here.
        m_destination = m_home / "Books" / "Quorind";
    }

    fs::path m_destination;
};

TEST_P(BackdropCloseTest, CancelsWaitsForTheWorkerAndEnds) {
    const CloseCase& c = GetParam();
    // A file of the same name must be in place before the run, so that the first file copied
    // already raises the overwrite question.
    if (c.when == CloseWhen::QuestionOpen) {
        fs::create_directories(m_destination);
        WriteWholeFile(m_destination / "A first.txt", "the reader's own");
    }
    if (c.when == CloseWhen::MessageBoxOpen) {
        fs::rename(m_start / "Code", m_start / "Elsewhere");  // the missing-source message
    }
    const int status = Run([&](Robot& robot) {
        robot.Press(robot.WaitForDialog(IDD_WELCOME), win::IDOK);
        robot.Press(robot.WaitForDialog(IDD_DESTINATION), win::IDOK);
        const win::HWND progress = robot.WaitForDialog(IDD_PROGRESS);
        switch (c.when) {
            case CloseWhen::Copying:
                // rfind from position 0 can match only at the start, so this tests for a prefix.
                // "A first.txt" does not match, which means the wait ends only once the copy has
                // reached a chapter folder.
                robot.WaitUntil(
                    [&] {
                        return robot.Text(progress, IDC_PROGRESS_FILE_NAME).rfind("listing", 0) ==
                               0;
                    },
                    "a listing being copied");
                break;
            case CloseWhen::QuestionOpen:
                // The question is left unanswered on purpose; the worker must still be waiting on
                // it when the backdrop closes.
                robot.WaitForDialog(IDD_OVERWRITE);
                break;
            case CloseWhen::ConfirmationOpen:
                robot.Press(progress, win::IDCANCEL);
                robot.WaitForDialog(IDD_CANCEL_CONFIRM);
                break;
            case CloseWhen::MessageBoxOpen:
                robot.WaitForMessageBox();
                break;
        }
        win::HWND mainWnd = nullptr;
        // The scenario does not run on the interface thread, so the program's global is read over
        // there.
        robot.OnInterfaceThread([&] { mainWnd = g_hMainWnd; });
        robot.Close(mainWnd);
    });
    EXPECT_EQ(status, 1);
    // Checked as soon as Run returns: a worker that was merely told to stop, and not waited for,
    // could still show up here.
    EXPECT_FALSE(win::WorkerThreadsRunning());
    // Cancelled: the copy stopped long before the end of the tree.
    EXPECT_LT(CountFiles(m_destination), static_cast<std::size_t>(kFolders * kFilesPerFolder));
    if (c.when == CloseWhen::QuestionOpen) {
        // Closing must not count as consent to overwrite, nor as a skip that lets the copy go on
        // to the first chapter.
        EXPECT_EQ(ReadWholeFile(m_destination / "A first.txt"), "the reader's own");
        EXPECT_FALSE(fs::exists(m_destination / "Chapter 10"));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Moments, BackdropCloseTest,
    ::testing::Values(CloseCase{"WhileCopying", CloseWhen::Copying},
                      CloseCase{"WhileAQuestionIsOpen", CloseWhen::QuestionOpen},
                      CloseCase{"WhileTheCancelIsAsked", CloseWhen::ConfirmationOpen},
                      CloseCase{"WhileTheMissingSourceMessageIsOpen", CloseWhen::MessageBoxOpen}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
