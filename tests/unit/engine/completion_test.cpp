// The completion on a temporary drive C:: the shortcut step, the final sync and the outcomes.

#include <cerrno>
#include <filesystem>
#include <memory>

#include "core/config.h"
#include "core/state.h"
#include "engine/completion.h"
#include "engine_fixture.h"
#include "platform/kernel/shelllink.h"
#include "tests/support/refused_calls.h"

namespace fs = std::filesystem;

namespace {

class CompletionTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        fs::create_directories(Home() / "Desktop");
        fs::create_directories(Home() / "Book");
        // What the completion reads of the shared state.
        g_strDest = "C:\\Book";
        g_bCancelled = win::FALSE;
        g_bCopyFailed = win::FALSE;
        ASSERT_TRUE(win::SUCCEEDED(win::CoInitialize(nullptr)));
    }
    void TearDown() override {
        g_settings.clear();
        EngineTest::TearDown();
    }

    // The final dialogs and message, counted by the outcome the interface is handed.
    ShowOutcome Dialogs() {
        return [this](InstallOutcome outcome) {
            switch (outcome) {
                case InstallOutcome::Cancelled:
                    ++m_nCancelledShown;
                    break;
                case InstallOutcome::Finished:
                    ++m_nFinishedShown;
                    break;
                case InstallOutcome::Failed:
                    ++m_nFailedShown;
                    break;
                case InstallOutcome::Abandoned:
                    ++m_nAbandonedShown;
                    break;
            }
        };
    }

    static void UseSettings(const std::string& strFolder, const std::string& strName) {
        g_settings.clear();
        for (const std::string& line : {std::string("Code"), std::string("C:\\Book"),
                                        std::string("unused"), strFolder, strName}) {
            g_settings.push_back(std::make_unique<CTextLine>(line));
        }
    }

    int m_nCancelledShown = 0;
    int m_nFinishedShown = 0;
    int m_nFailedShown = 0;
    int m_nAbandonedShown = 0;
};

TEST(CompletionOutcomeTest, TheFlagsAndTheSyncInTheirOrderOfPrecedence) {
    const struct {
        bool abandoned, cancelled, copyFailed, synced;
        InstallOutcome outcome;
    } kCases[] = {
        {true, true, true, false, InstallOutcome::Abandoned},
        {false, true, true, false, InstallOutcome::Cancelled},
        {false, true, false, true, InstallOutcome::Cancelled},
        {false, false, true, true, InstallOutcome::Failed},
        {false, false, false, false, InstallOutcome::Failed},
        {false, false, false, true, InstallOutcome::Finished},
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(DecideOutcome(c.abandoned, c.cancelled, c.copyFailed, c.synced), c.outcome)
            << c.abandoned << c.cancelled << c.copyFailed << c.synced;
    }
}

TEST_F(CompletionTest, DesktopGetsALinkToTheDestinationThenTheFinishedDialog) {
    UseSettings("Desktop", "Book Files");

    CompleteInstallation(Dialogs());

    const fs::path link = Home() / "Desktop/Book Files.Lnk";
    ASSERT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(fs::canonical(link), Home() / "Book");
    EXPECT_EQ(m_nFinishedShown, 1);
    EXPECT_EQ(m_nCancelledShown, 0);
}

TEST_F(CompletionTest, ShortcutSettingsThatMakeNoShortcut) {
    // "NULL" exactly: none; another spelling: an attempt in a folder of that name, which is
    // missing, so none either, silently; empty: no folder to put it in.
    for (const std::string strFolder : {"NULL", "null", "Null", ""}) {
        SCOPED_TRACE(strFolder);
        const std::set<std::string> before = Tree("");
        UseSettings(strFolder, "Book Files");
        ASSERT_TRUE(win::SUCCEEDED(win::CoInitialize(nullptr)));
        m_nFinishedShown = 0;

        CompleteInstallation(Dialogs());

        EXPECT_EQ(Tree(""), before);
        EXPECT_EQ(m_nFinishedShown, 1);
    }
}

TEST_F(CompletionTest, CancelledShowsOnlyTheCancelledDialogAndMakesNoShortcut) {
    UseSettings("Desktop", "Book Files");
    g_bCancelled = win::TRUE;
    g_bCopyFailed = win::TRUE;  // no failure message either

    CompleteInstallation(Dialogs());

    EXPECT_FALSE(fs::exists(fs::symlink_status(Home() / "Desktop/Book Files.Lnk")));
    EXPECT_EQ(m_nCancelledShown, 1);
    EXPECT_EQ(m_nFinishedShown, 0);
}

// Settings 3 and 4 are one name each: a value that a path would take apart makes no shortcut,
// silently, and nothing is written outside the folder that setting 3 names.
TEST_F(CompletionTest, ShortcutSettingsThatAreNotOneNameMakeNoShortcut) {
    fs::create_directories(Home() / ".config/autostart");
    fs::create_directories(Home() / "Desktop/Inner");
    const struct {
        const char* folder;
        const char* name;
    } kCases[] = {
        {"Desktop", "..\\.config\\autostart\\evil"},
        {"Desktop", "../.config/autostart/evil"},
        {"Desktop", "Inner\\evil"},
        {"Desktop", ".."},
        {"..\\..\\.config\\autostart", "evil"},
        {"Desktop\\..\\.config\\autostart", "evil"},
        {".config/autostart", "evil"},
        {"..", "evil"},
        {".", "evil"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(std::string(c.folder) + " | " + c.name);
        const std::set<std::string> before = Tree("");
        UseSettings(c.folder, c.name);
        ASSERT_TRUE(win::SUCCEEDED(win::CoInitialize(nullptr)));
        m_nFinishedShown = 0;

        CompleteInstallation(Dialogs());

        EXPECT_EQ(Tree(""), before);
        EXPECT_EQ(m_nFinishedShown, 1);
    }
}

// "NULL" means no shortcut even where a folder of that name exists.
TEST_F(CompletionTest, NullMakesNoShortcutBesideAFolderNamedNull) {
    fs::create_directories(Home() / "NULL");
    UseSettings("NULL", "Book Files");

    CompleteInstallation(Dialogs());

    EXPECT_TRUE(fs::is_empty(Home() / "NULL"));
    EXPECT_EQ(m_nFinishedShown, 1);
}

// A disk that refuses the final sync has not got the files: the failure message, not
// "finished", with the shortcut made as after any failed copy.
TEST_F(CompletionTest, ARefusedFinalSyncEndsWithTheFailureMessage) {
    UseSettings("Desktop", "Book Files");
    if (!RefuseSyncfs(EIO)) {
        GTEST_SKIP() << "syncfs cannot be made to fail here (seccomp)";
    }
    testing::internal::CaptureStderr();

    CompleteInstallation(Dialogs());

    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(m_nFailedShown, 1);
    EXPECT_EQ(m_nFinishedShown, 0);
    EXPECT_TRUE(fs::is_symlink(Home() / "Desktop/Book Files.Lnk"));
    EXPECT_NE(err.find("'C:\\Book' could not all be written to disk: the disk reported an "
                       "input/output error"),
              std::string::npos)
        << err;
}

TEST_F(CompletionTest, AFailedCopyShowsTheFailureMessageAfterTheShortcut) {
    UseSettings("Desktop", "Book Files");
    g_bCopyFailed = win::TRUE;

    CompleteInstallation(Dialogs());

    EXPECT_TRUE(fs::is_symlink(Home() / "Desktop/Book Files.Lnk"));
    EXPECT_EQ(m_nFailedShown, 1);
    EXPECT_EQ(m_nFinishedShown, 0);
}

// No worker: its message was shown; no shortcut, and nothing else is shown.
TEST_F(CompletionTest, ARunWithoutAWorkerIsAbandoned) {
    UseSettings("Desktop", "Book Files");

    CompleteInstallation(Dialogs(), false);

    EXPECT_FALSE(fs::exists(fs::symlink_status(Home() / "Desktop/Book Files.Lnk")));
    EXPECT_EQ(m_nAbandonedShown, 1);
    EXPECT_EQ(m_nFinishedShown + m_nFailedShown + m_nCancelledShown, 0);
}

}  // namespace
