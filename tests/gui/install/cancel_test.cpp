// Cancelling from the progress dialog while the copy runs. The copy is held inside folder B,
// a folder served through FUSE (hold_fs.py) whose file "held" cannot be read until the robot
// lets it, so that the user's answer lands at a known point of the copy; or it reads a large
// file from a slow folder (slow_fs.py), which counts the bytes it has served. Without FUSE the
// cases skip.
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "fuse_server.h"
#include "install_run.h"

namespace fs = std::filesystem;

namespace {

class CancelRunTest : public InstallRunTest {
  protected:
    void SetUp() override {
        InstallRunTest::SetUp();
        fs::create_directories(m_home / "Desktop");
        WriteSettings(InstallSettings("C:\\Book", "Desktop", "COMPRESSED"));
        WriteTexts(InstallTexts());
        WriteSource("a.txt", "a");
        WriteSource("c.txt", "c");
        WriteSource("D/w.txt", "w");
        fs::create_directories(m_start / "Code/B");
        MountHoldingFolder();
    }

    void TearDown() override {
        if (m_server.Running()) {
            std::ofstream(m_release.string()).flush();  // no read stays held
            m_server.Stop();
        }
        InstallRunTest::TearDown();
    }

    // Folder B holds "held" and "y.txt", in that order of the search.
    void MountHoldingFolder() {
        const std::string missing = MissingForFuse();
        if (!missing.empty()) {
            GTEST_SKIP() << "no FUSE mount here: " << missing;
        }
        m_release = m_start.parent_path() / "release";
        m_marker = m_start.parent_path() / "reading";
        const std::string error = m_server.Start("hold_fs.py", m_start / "Code/B",
                                                 {m_release.string(), m_marker.string()}, "held");
        ASSERT_EQ(error, "");
    }

    // Waits until the copy reads the held file, then lets it go on.
    void ReleaseHeldFile() const {
        for (int i = 0; i < 500 && !fs::exists(m_marker); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ASSERT_TRUE(fs::exists(m_marker)) << "the copy never read the held file";
        std::ofstream(m_release.string()).flush();
    }

    // The confirmation, asked while the copy is held inside folder B.
    static win::HWND PressCancelWhileHeld(Robot& robot) {
        StartInstallation(robot);
        const win::HWND progress = robot.WaitForDialog(IDD_PROGRESS);
        for (int i = 0; i < 1000 && robot.Text(progress, IDC_PROGRESS_FILE_NAME) != "held"; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_EQ(robot.Text(progress, IDC_PROGRESS_FILE_NAME), "held");
        robot.Press(progress, win::IDCANCEL);
        return robot.WaitForDialog(IDD_CANCEL_CONFIRM);
    }

    bool ShortcutMade() const { return fs::is_symlink(m_home / "Desktop/Book Files.Lnk"); }

    FuseFolder m_server;
    fs::path m_release;
    fs::path m_marker;
};

TEST_F(CancelRunTest, ConfirmedCancelStopsTheCopyAndEndsWithTheCancelledDialog) {
    const int status = Run([&](Robot& robot) {
        robot.Press(PressCancelWhileHeld(robot), win::IDOK);
        robot.WaitForDialogGone(IDD_CANCEL_CONFIRM);
        ReleaseHeldFile();
        const win::HWND cancelled = robot.WaitForDialog(IDD_CANCELLED);
        EXPECT_EQ(robot.Caption(cancelled), "Text 24");
        EXPECT_EQ(robot.Text(cancelled, IDC_TEXT), "Text 25");
        EXPECT_EQ(robot.Text(cancelled, win::IDOK), "Text 0");
        EXPECT_FALSE(ShortcutMade());
        robot.Press(cancelled, win::IDOK);
    });
    EXPECT_EQ(status, 1);
    EXPECT_EQ(ReadHome("Book/a.txt"), "a");
    EXPECT_EQ(ReadHome("Book/B/held"), "held");  // the file at hand is finished first
    // Nothing more at any level: not in B, nor after B.
    EXPECT_FALSE(fs::exists(m_home / "Book/B/y.txt"));
    EXPECT_FALSE(fs::exists(m_home / "Book/c.txt"));
    EXPECT_FALSE(fs::exists(m_home / "Book/D"));
    EXPECT_FALSE(ShortcutMade());
}

// The log of a cancelled run: what was copied before the cancel, nothing after it, and the
// outcome with its totals, each true of the tree.
TEST_F(CancelRunTest, TheLogOfACancelledRunEndsWithWhatWasCopied) {
    const int status = Run([&](Robot& robot) {
        robot.Press(PressCancelWhileHeld(robot), win::IDOK);
        robot.WaitForDialogGone(IDD_CANCEL_CONFIRM);
        ReleaseHeldFile();
        robot.Press(robot.WaitForDialog(IDD_CANCELLED), win::IDOK);
    });
    EXPECT_EQ(status, 1);
    std::vector<std::string> body = LogBody();
    ASSERT_GE(body.size(), 2u);
    EXPECT_EQ(body[body.size() - 2], "outcome: cancelled by the reader");
    EXPECT_EQ(body.back(),
              "totals: 2 copied, 0 replaced, 0 kept, 0 refused, 0 failed, 0 links outside, 0 left "
              "behind, 0 given up; 1 folder, 5 bytes written");
    body.resize(body.size() - 2);
    std::sort(body.begin(), body.end());
    EXPECT_EQ(body, (std::vector<std::string>{"copied: B\\held -> C:\\Book\\B\\held, 4 bytes",
                                              "copied: a.txt -> C:\\Book\\a.txt, 1 byte",
                                              "folder: B\\ -> C:\\Book\\B"}));
    EXPECT_EQ(ReadHome("Book/a.txt"), "a");
    EXPECT_EQ(ReadHome("Book/B/held"), "held");
}

TEST_F(CancelRunTest, CancelAnsweredNoNeverStopsTheCopy) {
    const int status = Run([&](Robot& robot) {
        robot.Press(PressCancelWhileHeld(robot), win::IDCANCEL);
        robot.WaitForDialogGone(IDD_CANCEL_CONFIRM);
        ReleaseHeldFile();
        const win::HWND finished = robot.WaitForDialog(IDD_FINISHED);
        EXPECT_TRUE(ShortcutMade());
        robot.Press(finished, win::IDOK);
    });
    EXPECT_EQ(status, 1);
    EXPECT_EQ(ReadHome("Book/a.txt"), "a");
    EXPECT_EQ(ReadHome("Book/B/held"), "held");
    EXPECT_EQ(ReadHome("Book/B/y.txt"), "y");
    EXPECT_EQ(ReadHome("Book/c.txt"), "c");
    EXPECT_EQ(ReadHome("Book/D/w.txt"), "w");
}

// A large file read from a slow source (as from a disc drive): a confirmed cancel stops the copy
// within it, in both modes, long before the whole file has been read. The copy goes on while
// the question is open; the older copy of the file stays, and nothing half-read is left.
class SlowSourceCancelTest : public InstallRunTest, public ::testing::WithParamInterface<bool> {
  protected:
    static constexpr std::int64_t kSize = std::int64_t{32} << 20;  // 8 s of reading, whole
    static constexpr std::int64_t kMiB = std::int64_t{1} << 20;

    void SetUp() override {
        InstallRunTest::SetUp();
        const bool compressed = GetParam();
        WriteSettings(
            InstallSettings("C:\\Book", "NULL", compressed ? "COMPRESSED" : "UNCOMPRESSED"));
        WriteTexts(InstallTexts());
        fs::create_directories(m_start / "Code/S");
        WriteHome("Book/S/big.bin", "older");
        const std::string missing = MissingForFuse();
        if (!missing.empty()) {
            GTEST_SKIP() << "no FUSE mount here: " << missing;
        }
        m_count = m_start.parent_path() / "served";
        const std::string error = m_server.Start(
            "slow_fs.py", m_start / "Code/S",
            {m_count.string(), std::to_string(kSize), compressed ? "szdd" : "plain"}, "big.bin");
        ASSERT_EQ(error, "");
    }

    void TearDown() override {
        m_server.Stop();
        InstallRunTest::TearDown();
    }

    void WriteHome(const std::string& relative, const std::string& bytes) const {
        fs::create_directories((m_home / relative).parent_path());
        std::ofstream(m_home / relative, std::ios::binary) << bytes;
    }

    // The bytes of big.bin that the server has served so far.
    std::int64_t Served() const {
        std::ifstream count(m_count);
        std::int64_t served = 0;
        count >> served;
        return served;
    }

    void WaitUntilServed(Robot& robot, std::int64_t bytes) const {
        robot.WaitUntil([&] { return Served() >= bytes; },
                        "the copy reads " + std::to_string(bytes) + " bytes of big.bin", 20000);
    }

    FuseFolder m_server;
    fs::path m_count;
};

TEST_P(SlowSourceCancelTest, ConfirmedCancelStopsTheCopyWithinTheLargeFile) {
    std::int64_t whileAsked = 0;
    std::int64_t atConfirm = 0;
    std::int64_t atCancelled = 0;
    std::chrono::steady_clock::duration toCancelled{};
    const int status = Run([&](Robot& robot) {
        StartInstallation(robot);
        robot.Press(robot.WaitForDialog(IDD_OVERWRITE), win::IDOK);
        const win::HWND progress = robot.WaitForDialog(IDD_PROGRESS);
        WaitUntilServed(robot, 2 * kMiB);
        robot.Press(progress, win::IDCANCEL);
        const win::HWND confirm = robot.WaitForDialog(IDD_CANCEL_CONFIRM);
        whileAsked = Served();
        WaitUntilServed(robot, whileAsked + kMiB);  // the copy goes on while the question is open
        atConfirm = Served();
        const auto confirmed = std::chrono::steady_clock::now();
        robot.Press(confirm, win::IDOK);
        const win::HWND cancelled = robot.WaitForDialog(IDD_CANCELLED, 20000);
        toCancelled = std::chrono::steady_clock::now() - confirmed;
        atCancelled = Served();
        robot.Press(cancelled, win::IDOK);
    });
    EXPECT_EQ(status, 1);
    // A piece between two reports is a MiB at most; the FUSE reads and the kernel's read-ahead
    // add a few pieces of their own.
    EXPECT_LT(atCancelled, atConfirm + 4 * kMiB) << "read after the confirmed cancel";
    EXPECT_LT(atCancelled, kSize / 2);
    EXPECT_TRUE(ReadHome("Book/S/big.bin") == "older") << "the older copy was replaced";
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(m_home / "Book/S")) {
        names.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(names, std::vector<std::string>{"big.bin"}) << "nothing half-read beside it";
    EXPECT_FALSE(fs::exists(m_home / "Book/S/z.txt"));
    RecordProperty("ms_from_confirmed_cancel_to_cancelled_dialog",
                   static_cast<int>(
                       std::chrono::duration_cast<std::chrono::milliseconds>(toCancelled).count()));
    RecordProperty("bytes_read_after_confirmed_cancel", std::to_string(atCancelled - atConfirm));
}

INSTANTIATE_TEST_SUITE_P(Modes, SlowSourceCancelTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Compressed" : "Plain"; });

}  // namespace
